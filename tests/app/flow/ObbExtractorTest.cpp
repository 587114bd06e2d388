/*
 * Runs the extractor against two temporary places, a packaged folder standing in for the streaming
 * assets and the test's data folder, and compares the files that arrive. Each test writes the
 * packaged files, sets dataSets, calls Extract and then steps frames, because the copying is
 * spread over frames. The returned task tells success from failure, and the log shows the order in
 * which files were saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/artrack/ObbExtractor.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::Application;
using platform::engine::GameObject;
using zorp::ArTrack::ObbExtractor;

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps every byte as stored, so the comparison with the packaged content is exact
    // on any platform.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the extractor reads it.
    std::ofstream(path, std::ios::binary) << text;
}

class ObbExtractorTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        Application::SetStreamingAssetsPath(packaged.String());
        extractor = GameObject::Create("Obb")->AddComponent<ObbExtractor>();
    }
    fs::path Packaged(const std::string& file) const { return packaged.Path() / "ArTrack" / file; }
    fs::path Copied(const std::string& file) const { return DataDir() / "ArTrack" / file; }

    testsupport::TempDir packaged;
    ObbExtractor* extractor = nullptr;
};

TEST_F(ObbExtractorTest, CopiesDatThenXmlOfEachDatasetOneFrameApart) {
    // The explicit length is needed because the text starts with a zero byte, where the plain
    // constructor would stop. Ten bytes are the nine written ones plus the literal's closing zero.
    WriteAll(Packaged("Pages.dat"), std::string("\0\1binary\xff", 10));
    WriteAll(Packaged("Pages.xml"), "<pages/>");
    WriteAll(Packaged("Cards.dat"), "cards");
    WriteAll(Packaged("Cards.xml"), "<cards/>");
    WriteAll(Copied("Pages.xml"), "an older copy that must be replaced");
    extractor->dataSets = {"Pages", "Cards"};

    auto task = extractor->Extract();
    // The first file goes at once; each later one waits a frame.
    std::vector<std::vector<std::string>> savedPerFrame;
    // The snapshot is taken before the frame step, so entry 0 shows what Extract did within the
    // call itself. Four entries also mean the task is still open when the fourth file is saved and
    // completes in a later frame.
    for (int frame = 0; frame < 5 && !task.IsCompleted(); ++frame) {
        std::vector<std::string> saved;
        for (const auto& line : log.Lines()) {
            if (line.starts_with("File successfully saved at: "))
                saved.push_back(fs::path(line).filename().string());
        }
        savedPerFrame.push_back(saved);
        Frames(1);
    }
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    const std::vector<std::vector<std::string>> expected = {
        {"Pages.dat"},
        {"Pages.dat", "Pages.xml"},
        {"Pages.dat", "Pages.xml", "Cards.dat"},
        {"Pages.dat", "Pages.xml", "Cards.dat", "Cards.xml"},
    };
    EXPECT_EQ(savedPerFrame, expected);
    EXPECT_EQ(ReadAll(Copied("Pages.dat")), std::string("\0\1binary\xff", 10));
    EXPECT_EQ(ReadAll(Copied("Pages.xml")), "<pages/>");
    EXPECT_EQ(ReadAll(Copied("Cards.xml")), "<cards/>");
    // A leftover partial file would mean that the replaced copy was not finished properly.
    EXPECT_FALSE(fs::exists(Copied("Pages.xml.part")));
}

TEST_F(ObbExtractorTest, EmptyListCompletesAtOnceWithoutTouchingTheDataFolder) {
    auto task = extractor->Extract();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_FALSE(fs::exists(DataDir() / "ArTrack"));
}

TEST_F(ObbExtractorTest, MissingXmlFailsAfterTheDatWasCopied) {
    WriteAll(Packaged("Pages.dat"), "dat");
    WriteAll(Packaged("Later.dat"), "later");
    WriteAll(Packaged("Later.xml"), "later");
    // "Later" has both of its files, so its absence at the end shows that the first failure stops
    // the whole run instead of skipping one dataset.
    extractor->dataSets = {"Pages", "Later"};

    auto task = extractor->Extract();
    Frames(5);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(ReadAll(Copied("Pages.dat")), "dat");
    EXPECT_FALSE(fs::exists(Copied("Pages.xml")));
    EXPECT_FALSE(fs::exists(Copied("Later.dat")));
}

TEST_F(ObbExtractorTest, NamesThatCouldLeaveTheFolderAreRefusedBeforeAnyCopy) {
    // A file the escaping names would reach, next to the packaged folder.
    WriteAll(packaged.Path() / "secret.dat", "secret");
    WriteAll(packaged.Path() / "secret.xml", "secret");
    WriteAll(Packaged("Pages.dat"), "dat");
    WriteAll(Packaged("Pages.xml"), "xml");
    // The length of 6 keeps the zero byte inside the name; without it the string would be just
    // "Pa".
    const std::vector<std::string> bad = {
        "../secret", "..", ".", "", "sub/Pages", "..\\secret", std::string("Pa\0ges", 6), "/etc/passwd"};
    for (const std::string& name : bad) {
        // The valid "Pages" comes first on purpose: if names were checked one at a time while
        // copying, Pages.dat would already be there when the bad name is met.
        extractor->dataSets = {"Pages", name};
        auto task = extractor->Extract();
        Frames(4);
        EXPECT_TRUE(task.IsFaulted()) << name;
        EXPECT_FALSE(fs::exists(Copied("Pages.dat"))) << name;
        EXPECT_FALSE(fs::exists(DataDir() / "secret.dat")) << name;
    }
    EXPECT_TRUE(ObbExtractor::IsSafeName("Quarn3-StarOrchard"));
    // Two dots inside a longer name are accepted, so the rule cannot be a plain search for "..".
    EXPECT_TRUE(ObbExtractor::IsSafeName("name..with.dots"));
}

TEST_F(ObbExtractorTest, SecondRunCopiesEverythingAgain) {
    WriteAll(Packaged("Pages.dat"), "first");
    WriteAll(Packaged("Pages.xml"), "first");
    extractor->dataSets = {"Pages"};
    auto first = extractor->Extract();
    Frames(3);
    ASSERT_TRUE(first.IsCompletedSuccessfully());

    WriteAll(Packaged("Pages.dat"), "second");
    auto second = extractor->Extract();
    Frames(3);
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(ReadAll(Copied("Pages.dat")), "second");
    // Two files in each of two runs give four lines; the XML is copied again although it did not
    // change.
    EXPECT_EQ(log.Count("File successfully saved at: "), 4u);
}

}  // namespace
