// The print check's verdict on its cell counts: a few contradicting cells pass a sharp, well-seen
// page (colouring hides some lines), but not a page where little agrees, as a look-alike that
// shares the frame shows under blur or smear.
#include <gtest/gtest.h>

#include "platform/ar/PrintCheck.h"

namespace {

using platform::ar::PrintCheck;

TEST(PrintCheckVerdictTest, ContradictionsAllowedShrinkWhenLittleAgrees) {
    struct Case {
        const char* what;
        int cells, agreeing, contradicting;
        bool agrees;
    };
    const Case cases[] = {
        {"a clean page", 32, 30, 0, true},
        {"a coloured page, most agreeing, three contradicting", 32, 20, 3, true},
        {"one contradicting where little agrees", 32, 9, 1, true},
        {"a smeared look-alike: three contradicting, nine agreeing", 32, 9, 3, false},
        {"two contradicting where just under half agree", 32, 15, 2, false},
        {"two contradicting where half agree", 32, 16, 2, true},
        {"more contradicting than a tenth, however much agrees", 32, 28, 4, false},
    };
    for (const auto& c : cases) {
        PrintCheck::Result r;
        r.cells = c.cells;
        r.agreeing = c.agreeing;
        r.contradicting = c.contradicting;
        EXPECT_EQ(PrintCheck::Agrees(r), c.agrees) << c.what;
    }
}

}  // namespace
