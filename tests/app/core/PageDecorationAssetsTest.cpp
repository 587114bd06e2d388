/*
 * Checks the decoration assets of the book's pages: distinct names, sharing between lookups, and
 * what happens when their file is unusable. Read parses a file and throws on bad content, while
 * ForPage hands out one lasting set per page and falls back to plain assets, logging the failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "app/core/PageDecorationAssets.h"
#include "platform/engine/Application.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorp::Project::SO::PageDecorationAssets;

class PageDecorationAssetsTest : public testsupport::FrameTest {};

TEST_F(PageDecorationAssetsTest, EveryBookPageHasItsOwnNamedAssets) {
    // One set collects all 39 names of the 13 pages, so a clash between two pages or two kinds of
    // asset fails too.
    std::set<std::string> names;
    for (int page = 1; page <= 13; ++page) {
        SCOPED_TRACE(page);
        const auto& assets = PageDecorationAssets::ForPage(page);
        ASSERT_TRUE(assets.background && assets.icon && assets.title);
        for (const std::string& name :
             {assets.background->Name(), assets.icon->Name(), assets.title->Name()}) {
            EXPECT_TRUE(names.insert(name).second) << name << " would share its stored entry";
        }
    }
    EXPECT_EQ(PageDecorationAssets::Read(PageDecorationAssets::DefaultPath()).size(), 13u);
    EXPECT_FALSE(log.Contains("PageDecorationAssets"));
}

TEST_F(PageDecorationAssetsTest, AssetsAreSharedForTheRun) {
    auto& first = PageDecorationAssets::ForPage(4);
    // Written through the shared pointer, the 2 must be visible to the next lookup of the page.
    first.background->currentValue = 2;
    EXPECT_EQ(PageDecorationAssets::ForPage(4).background, first.background);
    EXPECT_EQ(PageDecorationAssets::ForPage(4).background->currentValue, 2);

    // Page 21 lies beyond the 13 in the file, so its names are built from the number, and a second
    // lookup must return the same objects.
    const auto& extra = PageDecorationAssets::ForPage(21);
    EXPECT_EQ(extra.background->Name(), "Page21Background");
    EXPECT_EQ(extra.icon->Name(), "Page21Icon");
    EXPECT_EQ(extra.title->Name(), "Page21Title");
    EXPECT_EQ(PageDecorationAssets::ForPage(21).icon, extra.icon);
}

TEST_F(PageDecorationAssetsTest, UnusableProjectDataIsReportedAndPagesStartPlain) {
    const std::string file = (DataDir() / "decorations.json").string();
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not JSON", "{"},
        {"no pages", R"({"other":[]})"},
        {"an asset without a name",
         R"({"pages":[{"background":{},"icon":{"name":"I"},"title":{"name":"T"}}]})"},
        {"two assets of one name",
         R"({"pages":[{"background":{"name":"A"},"icon":{"name":"A"},"title":{"name":"T"}}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Read opens the file.
        std::ofstream(file, std::ios::trunc) << c.text;
        EXPECT_ANY_THROW(PageDecorationAssets::Read(file));
    }

    platform::engine::Application::SetStreamingAssetsPath(DataDir().string());  // no settings there
    // Unlike Read, ForPage does not throw here: the page gets its numbered name and value 0.
    const auto& page = PageDecorationAssets::ForPage(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "the page decorations cannot be read"));
    EXPECT_EQ(page.background->Name(), "Page01Background");
    EXPECT_EQ(page.background->currentValue, 0);
}

}  // namespace
