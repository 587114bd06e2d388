/*
 * Checks the printed targets that Book::Load draws from the book source: their names, proportions
 * and datasets, their coloured versions and stability masks, and the corner marks of a page. Most
 * tests read one shared book drawn at size 256, and the repeatability test loads a second one to
 * compare with it. The last test feeds in a missing file, an unknown target name and an unknown
 * shape, and expects a std::runtime_error for each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <set>

#include "tests/support/FrameDriver.h"
#include "tools/make-pages/BookArt.h"

namespace {

using bookart::Book;
using bookart::PrintedTarget;
using bookart::TargetKind;

// Loaded on first use and then kept for the whole run, so the tests don't draw every target again.
// It is const because they share it.
const Book& Small() {
    static const Book book = Book::Load(Book::DefaultSource(), 256);
    return book;
}

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

TEST(BookArtTest, TargetNamesCarryTheirRole) {
    const Book& book = Small();
    std::set<std::string> keys;
    int pages = 0, cards = 0, markers = 0;
    for (const auto& t : book.Targets()) {
        SCOPED_TRACE(t.name);
        switch (t.kind) {
            case TargetKind::Page: {
                ++pages;
                // A colourable page: "color" in its name, and a key of its own between the first two "-".
                EXPECT_TRUE(Contains(t.name, "color"));
                EXPECT_FALSE(Contains(t.name, "card") || Contains(t.name, "game"));
                // For page05-pig-color the dashes are at 6 and 10, so the key is the 3 characters
                // from 7 on: pig.
                const auto first = t.name.find('-');
                const auto second = t.name.find('-', first + 1);
                // Must stop the test here: without a second dash the length below would be
                // meaningless and the key would run to the end of the name.
                ASSERT_NE(second, std::string::npos);
                const std::string key = t.name.substr(first + 1, second - first - 1);
                EXPECT_FALSE(key.empty() || Contains(key, "color"));
                // insert reports false in second when the key is already in the set, which is how
                // two pages sharing a key are caught.
                EXPECT_TRUE(keys.insert(key).second) << "key " << key << " used twice";
                EXPECT_EQ(t.printedSize, cv::Size2f(1, 1));
                break;
            }
            case TargetKind::Card:
                ++cards;
                EXPECT_TRUE(Contains(t.name, "card"));
                break;
            case TargetKind::Marker:
                ++markers;
                EXPECT_TRUE(Contains(t.name, "game"));
                EXPECT_FALSE(Contains(t.name, "card"));
                break;
        }
        // The picture has the printed proportions.
        EXPECT_NEAR(static_cast<double>(t.print.cols) / t.print.rows,
                    t.printedSize.width / t.printedSize.height, 0.01);
    }
    EXPECT_EQ(pages, 13);
    EXPECT_GE(cards, 4);
    EXPECT_EQ(markers, 1);
    // Every target belongs to exactly one dataset.
    std::multiset<std::string> listed;
    // A multiset keeps repeats, so a target listed in two datasets counts 2 below instead of being
    // merged.
    for (const auto& d : book.Datasets()) listed.insert(d.targets.begin(), d.targets.end());
    for (const auto& t : book.Targets()) EXPECT_EQ(listed.count(t.name), 1u) << t.name;
    // With each target counted once, equal sizes also rule out dataset entries that name no
    // target.
    EXPECT_EQ(listed.size(), book.Targets().size());
}

TEST(BookArtTest, DrawingIsRepeatable) {
    // This load names two targets while Small() names none, so a drawing must not depend on how
    // the book was asked for.
    const Book again = Book::Load(Book::DefaultSource(), 256, {"page05-pig-color", "card02-ball"});
    for (const auto& t : again.Targets()) {
        const PrintedTarget& first = Small().Get(t.name);
        // NORM_INF is the largest difference of any single value, so 0 means the pictures are
        // identical.
        EXPECT_EQ(cv::norm(first.print, t.print, cv::NORM_INF), 0) << t.name;
        EXPECT_EQ(cv::norm(first.colored, t.colored, cv::NORM_INF), 0) << t.name;
    }
}

TEST(BookArtTest, ColouringChangesOnlyTheColourableArea) {
    for (const auto& t : Small().Targets()) {
        SCOPED_TRACE(t.name);
        cv::Mat diff;
        cv::absdiff(t.print, t.colored, diff);
        cv::Mat changed;
        // Adds up the three channels of each pixel, because countNonZero takes one channel only.
        // Differences from absdiff are never negative, so they can't cancel out: (0, 3, 0) gives 3
        // and counts as changed.
        cv::transform(diff, changed, cv::Matx13f(1, 1, 1));
        changed = changed > 0;
        // Never outside the area marked 0 in the mask.
        EXPECT_EQ(cv::countNonZero(changed & (t.stableMask > 0)), 0);
        if (t.kind == TargetKind::Page) {
            EXPECT_GT(cv::countNonZero(changed), t.print.total() / 10);  // a child coloured much of it
        } else {
            // Cards and markers have nothing to colour, so both pictures must be equal.
            EXPECT_EQ(cv::countNonZero(changed), 0);
        }
        // Mask levels: this sheet's own print, shared print, colourable.
        for (int v = 1; v < 255; ++v) {
            // Together with the loop's range this leaves 0, 128 and 255 as the only values allowed
            // in the mask.
            if (v == 128) continue;
            ASSERT_EQ(cv::countNonZero(t.stableMask == v), 0) << "mask value " << v;
        }
        EXPECT_GT(cv::countNonZero(t.stableMask == 255), t.print.total() / 6);
    }
}

TEST(BookArtTest, CornerMarksTellEveryTurnAndMirrorApart) {
    const PrintedTarget& page = Small().Get("page01-rabbit-color");
    const int s = page.print.cols / 8;
    // Clockwise from the top left. The order matters: upright() uses the index as the number of
    // quarter turns.
    const cv::Rect corners[4] = {{0, 0, s, s},
                                 {page.print.cols - s, 0, s, s},
                                 {page.print.cols - s, page.print.rows - s, s, s},
                                 {0, page.print.rows - s, s, s}};
    std::vector<cv::Mat> patches;
    for (const auto& r : corners) {
        cv::Mat grey;
        cv::extractChannel(page.print(r), grey, 0);
        patches.push_back(grey);
    }
    // Turn every patch so that it sits as the top-left one would, then compare, also mirrored.
    auto upright = [&](int corner) {
        // A clone, so that turning it leaves the stored patch as it was for the next comparison.
        cv::Mat p = patches[corner].clone();
        // Corner 1, the top right, needs one turn to bring its outer corner to the top left;
        // corner 2 needs two and corner 3 three.
        for (int k = 0; k < corner; ++k) cv::rotate(p, p, cv::ROTATE_90_COUNTERCLOCKWISE);
        return p;
    };
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            for (bool mirror : {false, true}) {
                // A patch compared with itself unmirrored always differs by 0.
                if (a == b && !mirror) continue;
                cv::Mat other = upright(b);
                // Transposing mirrors across the diagonal through the top-left corner, so the
                // outer corner stays in place. With a equal to b this checks that a mark is not
                // its own mirror image.
                if (mirror) cv::transpose(other, other);
                // The mean difference per pixel in grey levels, so the limit doesn't depend on the
                // patch size.
                EXPECT_GT(cv::norm(upright(a), other, cv::NORM_L1) / other.total(), 20)
                    << "corner " << a << " vs " << b << (mirror ? " mirrored" : "");
            }
        }
    }
}

TEST(BookArtTest, BadSourcesAreReported) {
    EXPECT_THROW(Book::Load("/nonexistent/book.json", 256), std::runtime_error);
    // A requested name that the source lacks is an error, not a shorter book.
    EXPECT_THROW(Book::Load(Book::DefaultSource(), 256, {"page99-none-color"}), std::runtime_error);
    const testsupport::TempDir dir;
    const auto path = dir.Path() / "so-bad-book.json";
    std::ofstream(path) << R"({"datasets": [], "pages": [{"name": "p-x-color", "title": "X", "seed": 1,
                              "shapes": [["zigzag", 0.5, 0.5]]}], "cards": [], "markers": []})";
    // Caught by hand, not with EXPECT_THROW, because the message must also name the shape that was
    // refused.
    try {
        Book::Load(path.string(), 256);
        ADD_FAILURE() << "an unknown shape was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(Contains(e.what(), "zigzag")) << e.what();
    }
}

}  // namespace
