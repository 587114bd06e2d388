/*
 * Draws the record and story pictures into temporary folders and checks the resulting files by
 * name, number, channels and bytes. One book is loaded for the whole suite and shared by the
 * tests, and DrawInto runs both drawers over it. The list of expected files is built from the page
 * numbers in the book's own source, so a page added there is checked too. The last test feeds the
 * drawers an incomplete source and a missing one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/support/FrameDriver.h"
#include "tools/make-pages/BookArt.h"
#include "tools/make-pages/RecordArt.h"
#include "tools/make-pages/StoryArt.h"

namespace {

namespace fs = std::filesystem;

// Compares pictures by their encoded bytes, not their pixels. A file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every picture the two scenes ask for, drawn once per folder.
class SceneArtTest : public ::testing::Test {
  protected:
    // Loading happens once per suite, not once per test, so a test must leave the book as it found
    // it.
    static void SetUpTestSuite() {
        book_ = new bookart::Book(bookart::Book::Load(bookart::Book::DefaultSource(), 256));
    }
    // Each test gets a fixture object of its own, so the book hangs on a static pointer and is
    // freed here after the last test.
    static void TearDownTestSuite() {
        delete book_;
        book_ = nullptr;
    }
    // Both drawers write below the same folder, and the sum of their counts is the number of
    // pictures written.
    static int DrawInto(const fs::path& dir) {
        return bookart::RecordArt::Draw(*book_, bookart::Book::DefaultSource(),
                                        bookart::RecordArt::DefaultSource(), dir) +
               bookart::StoryArt::Draw(bookart::RecordArt::DefaultSource(), dir);
    }
    static bookart::Book* book_;
};
bookart::Book* SceneArtTest::book_ = nullptr;

TEST_F(SceneArtTest, EveryPageGetsItsModelThreeBackgroundsAndThreeTitlesAndTheSharedPicturesExist) {
    testsupport::TempDir dir;
    const int written = DrawInto(dir.Path());
    std::ifstream in(bookart::Book::DefaultSource());
    const auto pages = nlohmann::json::parse(in).at("pages");
    std::vector<std::string> expected;
    for (const auto& page : pages) {
        const std::string n = std::to_string(page.at("number").get<int>());
        expected.push_back("record/model/page-" + n + ".png");
        // Each page adds seven files: one model, three backgrounds and three titles. The lists
        // below add 26 shared ones (6 icons, 15 record and 5 story pictures), so ten pages would
        // make 96.
        for (int k = 1; k <= 3; ++k) {
            expected.push_back("record/background/page-" + n + "-" + std::to_string(k) + ".png");
            expected.push_back("record/title/page-" + n + "-" + std::to_string(k) + ".png");
        }
    }
    for (const char* flag : {"flower", "grass", "butterfly", "cloud", "rainbow", "fence"})
        expected.push_back(std::string("record/icon/") + flag + ".png");
    for (const char* name : {"page", "item", "item-selected", "recorded", "chosen", "record", "stop", "play",
                             "previous", "next", "home", "time", "start-button", "scene", "start"})
        expected.push_back(std::string("record/") + name + ".png");
    for (const char* name : {"start", "ask", "button", "reset", "scene"})
        expected.push_back(std::string("story/") + name + ".png");
    // The count catches a picture drawn beyond the list; the loop below catches one that is
    // missing.
    EXPECT_EQ(written, static_cast<int>(expected.size()));
    for (const std::string& file : expected) {
        // Read unchanged, because OpenCV's default would drop the alpha channel that the check for
        // four channels is about.
        const cv::Mat img = cv::imread((dir.Path() / file).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(img.empty()) << file;
        EXPECT_EQ(img.channels(), 4) << file;
    }
    // A background follows its page's scenery: the water page's variants differ from a land page's.
    EXPECT_NE(Bytes(dir.Path() / "record/background/page-1-1.png"),
              Bytes(dir.Path() / "record/background/page-8-1.png"));
}

TEST_F(SceneArtTest, DrawingIsDeterministic) {
    testsupport::TempDir first, second;
    DrawInto(first.Path());
    DrawInto(second.Path());
    // One picture of each kind: background, title, icon, model and story.
    for (const char* file : {"record/background/page-3-2.png", "record/title/page-5-1.png",
                             "record/icon/rainbow.png", "record/model/page-13.png", "story/ask.png"}) {
        EXPECT_EQ(Bytes(first.Path() / file), Bytes(second.Path() / file)) << file;
    }
}

TEST_F(SceneArtTest, AMalformedSourceIsReported) {
    testsupport::TempDir dir;
    const std::string bad = dir.File("bad.json");
    // Well-formed JSON with nothing in it that a drawer could use, so the failure must come from
    // the missing entries and not from parsing.
    std::ofstream(bad) << R"({"sizes": {}})";
    EXPECT_THROW(bookart::RecordArt::Draw(*book_, bookart::Book::DefaultSource(), bad, dir.Path()),
                 std::exception);
    // A source that cannot be opened has to give a runtime_error, a narrower demand than the one
    // above.
    EXPECT_THROW(bookart::StoryArt::Draw(dir.File("missing.json"), dir.Path()), std::runtime_error);
}

}  // namespace
