/*
 * Covers the text form and the by-name access of the page assets: the icon's flags and the two
 * numbers of the background and title. Values go out through ToJson and back through
 * FromJsonOverwrite, which changes only known members of the right kind and never the asset's
 * name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/core/PageBackground.h"
#include "app/core/PageIcon.h"
#include "app/core/PageTitle.h"

namespace {

using zorp::Project::SO::PageBackground;
using zorp::Project::SO::PageIcon;
using zorp::Project::SO::PageTitle;

TEST(PageIconTest, FlagsAreAddressedByTheirExactNames) {
    PageIcon icon("Page01Icon");
    icon.flower = true;
    const struct {
        const char* name;
        bool value;
    } cases[] = {{"flower", true}, {"Flower", false}, {"FLOWER", false}, {"flower ", false},
                 {"", false},      {"grass", false},  {"sun", false}};
    // Only flower is set, so a lookup that ignored case or trimmed spaces would wrongly give true
    // for one of these. Unknown names read as false rather than throwing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon.GetValueByFieldName(c.name), c.value);
    }

    icon.SetValueByFieldName("rainbow", true);
    // "Fence" differs in case and "sun" is no flag, so both writes are dropped without an error.
    icon.SetValueByFieldName("Fence", true);
    icon.SetValueByFieldName("sun", true);
    EXPECT_TRUE(icon.rainbow);
    EXPECT_FALSE(icon.fence);
    EXPECT_EQ(
        icon.ToJson(),
        R"({"flower":true,"grass":false,"butterfly":false,"cloud":false,"rainbow":true,"fence":false})");
}

TEST(PageIconTest, ReadingOverwritesOnlyTheMembersTheTextHolds) {
    PageIcon icon("Page02Icon");
    icon.fence = true;
    icon.grass = true;
    // Each member tests one rule: rainbow is set, grass is cleared, the unknown sun is skipped,
    // and cloud is ignored because it holds a string.
    icon.FromJsonOverwrite(R"({"rainbow":true,"grass":false,"sun":true,"cloud":"yes"})");
    EXPECT_TRUE(icon.fence) << "a missing member keeps its field";
    EXPECT_TRUE(icon.rainbow);
    EXPECT_FALSE(icon.grass);
    EXPECT_FALSE(icon.cloud) << "a member of another kind is not a flag";
    EXPECT_EQ(icon.Name(), "Page02Icon");

    // The last two are valid JSON but not objects, and they must fail just like broken text. A
    // failed read leaves the earlier flags as they were.
    for (const char* bad : {"", "{", "not json", "[true]", "true"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(icon.FromJsonOverwrite(bad));
        EXPECT_TRUE(icon.fence);
        EXPECT_TRUE(icon.rainbow);
    }
}

TEST(PageIconTest, ChoiceAssetsStoreBothValues) {
    PageBackground background("Page01Background", 1, 2);
    EXPECT_EQ(background.ToJson(), R"({"defaultValue":1,"currentValue":2})");
    background.FromJsonOverwrite(R"({"currentValue":4,"name":"other","defaultValue":"x"})");
    EXPECT_EQ(background.currentValue, 4);
    EXPECT_EQ(background.defaultValue, 1);
    EXPECT_EQ(background.Name(), "Page01Background");
    // The exception tells the two failures apart: "[]" parses but is not an object, while "{" does
    // not parse at all.
    EXPECT_THROW(background.FromJsonOverwrite("[]"), std::invalid_argument);
    EXPECT_THROW(background.FromJsonOverwrite("{"), nlohmann::json::parse_error);

    PageTitle title("Page01Title");
    title.FromJsonOverwrite(title.ToJson());
    EXPECT_EQ(title.currentValue, 0);
}

}  // namespace
