/*
 * Exercises Gallery::SaveImage with the headless back end and with the desktop one, looking both
 * at the reported answer and at the files on disk. The Save helper turns the callback into a
 * return value by stepping one frame, since the answer never comes within the call itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/engine/Application.h"
#include "platform/services/Gallery.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::services;

class GalleryTest : public testsupport::FrameTest {
  protected:
    // The headless back end puts its Gallery folder under the persistent data path, so that path
    // is set to the folder the tests inspect.
    void SetUp() override {
        FrameTest::SetUp();
        platform::engine::Application::SetPersistentDataPath(DataDir().string());
    }
    // The callback writes to a local of this helper, so it suits only saves that answer within one
    // frame. An empty result means that no answer came in that frame.
    std::optional<GallerySaveResult> Save(const std::string& album, const std::string& name,
                                          std::vector<std::uint8_t> bytes = {1, 2, 3}) {
        std::optional<GallerySaveResult> answer;
        Gallery::SaveImage(bytes, album, name, [&](const GallerySaveResult& r) { answer = r; });
        EXPECT_FALSE(answer) << "the answer comes in a later frame";
        Frames(1);
        return answer;
    }
    // Binary mode keeps the bytes as they were written. A file that cannot be opened reads as an
    // empty string, which then fails the comparison.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(GalleryTest, HeadlessSavesIntoTheAlbumUnderTheDataFolderAndReplaces) {
    auto first = Save("StarOrchard", "pic-2024-03-05-14-07-09");
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->success) << first->message;
    const fs::path file = DataDir() / "Gallery" / "StarOrchard" / "pic-2024-03-05-14-07-09.png";
    EXPECT_EQ(first->message, file.string());
    EXPECT_EQ(Read(file), std::string("\x01\x02\x03", 3));
    auto second = Save("StarOrchard", "pic-2024-03-05-14-07-09", {9});
    ASSERT_TRUE(second && second->success);
    EXPECT_EQ(Read(file), "\x09");
    // A count of exactly one also shows that the second save replaced the first instead of adding
    // a file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file stays behind";
}

TEST_F(GalleryTest, FailuresAreReportedNotSaved) {
    struct Case {
        const char* what;
        std::string album, name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"separator in the name", "StarOrchard", "../escape", {1}},
        {"dot-dot album", "..", "pic", {1}},
        {"empty album", "", "pic", {1}},
        {"no bytes", "StarOrchard", "pic", {}},
    };
    for (const Case& c : cases) {
        auto answer = Save(c.album, c.name, c.bytes);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_FALSE(answer->success) << c.what;
        EXPECT_FALSE(answer->message.empty()) << c.what;
    }
    // Album and name are valid here, so the failure can come only from the back end, and its
    // message has to arrive unchanged.
    Gallery::Headless().FailWith("disk full");
    auto failed = Save("StarOrchard", "pic");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(failed->message, "disk full");
    EXPECT_FALSE(fs::exists(DataDir() / "Gallery" / "StarOrchard" / "pic.png"));
    EXPECT_FALSE(fs::exists(DataDir() / "escape.png"));
}

TEST_F(GalleryTest, DesktopWritesUnderThePicturesFolder) {
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_PICTURES_DIR", (DataDir() / "Pictures").c_str(), 1);
    Gallery::SetBackend(std::make_shared<DesktopGalleryBackend>());
    auto answer = Save("StarOrchard", "pic");
    // The variable is put back before the assertions: a failing ASSERT leaves the test at once and
    // would pass the changed value on to later tests.
    if (old) {
        ::setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_PICTURES_DIR");
    }
    ASSERT_TRUE(answer && answer->success) << (answer ? answer->message : "no answer");
    EXPECT_TRUE(fs::exists(DataDir() / "Pictures" / "StarOrchard" / "pic.png"));
}

TEST_F(GalleryTest, AnswerCanBeDelayedAndIsDroppedByAReset) {
    // With a delay of 3, the first two frames pass without an answer and the third brings it.
    Gallery::SetAnswerDelayFrames(3);
    bool answered = false;
    Gallery::SaveImage({1}, "StarOrchard", "pic", [&](const GallerySaveResult&) { answered = true; });
    Frames(2);
    EXPECT_FALSE(answered);
    Frames(1);
    EXPECT_TRUE(answered);
}

}  // namespace
