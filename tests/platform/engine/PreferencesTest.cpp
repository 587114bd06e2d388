/*
 * Checks that stored preferences survive restarts, bad files and failed writes. Each test works in
 * its own temporary folder, which is set as the persistent data path. Values live in a memory
 * cache that is written out by an explicit save, at the end of a frame, on focus loss, on pause or
 * on quit. A restart is imitated by resetting the frame loop and setting the data path again. The
 * file tests then inspect the result on disk directly: mode bits, inode, leftover files and
 * content.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/engine/TempFolder.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Application;
using platform::engine::FrameLoop;
using platform::engine::Preferences;

// A file that cannot be opened gives an empty string, so content checks fail instead of throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line runs.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

class PreferencesTest : public testsupport::FrameTest {
  protected:
    // The data folder itself is not created here. Tests that write the file by hand have to create
    // it first, while Save makes it when needed.
    void SetUp() override {
        FrameTest::SetUp();
        Application::SetPersistentDataPath(folder.File("data"));
    }
    std::string PrefsFile() const { return folder.File("data/preferences.json"); }

    enginetest::TempFolder folder;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndAFreshStart) {
    EXPECT_EQ(Preferences::Path(), PrefsFile());
    Preferences::SetString("UserAccountKey", "reader@example.com");
    Preferences::SetString("BookNameKey", "星星果園");
    Preferences::SetInt("UseMinutesKey", 30);
    Preferences::SetInt("Negative", -7);
    Preferences::SetString("Gone", "x");
    Preferences::DeleteKey("Gone");
    ASSERT_TRUE(Preferences::Save());

    FrameLoop::Get().Reset();  // a new run: nothing cached
    // Reset drops the path along with the cache, so it has to be set again before the first read.
    Application::SetPersistentDataPath(folder.File("data"));
    EXPECT_EQ(Preferences::GetString("UserAccountKey"), "reader@example.com");
    EXPECT_EQ(Preferences::GetString("BookNameKey"), "星星果園");
    EXPECT_EQ(Preferences::GetInt("UseMinutesKey"), 30);
    EXPECT_EQ(Preferences::GetInt("Negative"), -7);
    EXPECT_FALSE(Preferences::HasKey("Gone"));
    // Missing keys and keys of the other kind answer the default.
    EXPECT_EQ(Preferences::GetString("Missing", "fallback"), "fallback");
    // The key exists but holds a string, so the integer getter answers the caller's default of 5
    // and does not try to convert.
    EXPECT_EQ(Preferences::GetInt("UserAccountKey", 5), 5);
    EXPECT_EQ(Preferences::GetString("UseMinutesKey", "none"), "none");

    Preferences::DeleteAll();
    Preferences::Save();
    // Reading the file again proves that the deletion reached the disk and not just the cache.
    Preferences::Load(PrefsFile());
    EXPECT_FALSE(Preferences::HasKey("UseMinutesKey"));
}

TEST_F(PreferencesTest, QuitSavesUnsavedChanges) {
    Preferences::SetInt("IsLockedKey", 1);
    // No explicit save and no frame comes before this, so quitting alone has to write the value.
    Application::Quit();
    Preferences::Load(PrefsFile());
    EXPECT_EQ(Preferences::GetInt("IsLockedKey"), 1);
}

TEST_F(PreferencesTest, FileIsOwnerOnlyAndReplacedWholeByRename) {
    Preferences::SetString("A", "first");
    ASSERT_TRUE(Preferences::Save());
    struct stat info {};
    ASSERT_EQ(::stat(PrefsFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A reader that opened the old file keeps reading all of the old one.
    const int reader = ::open(PrefsFile().c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    const ino_t before = info.st_ino;
    Preferences::SetString("A", "second");
    ASSERT_TRUE(Preferences::Save());
    ASSERT_EQ(::stat(PrefsFile().c_str(), &info), 0);
    // A different inode number at the same path shows that the file was replaced and not
    // rewritten.
    EXPECT_NE(info.st_ino, before) << "a new file took the old one's place";
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Zero-filled and read with one byte to spare, so the text is always terminated when it
    // becomes a string.
    char buffer[256] = {};
    const ssize_t n = ::read(reader, buffer, sizeof(buffer) - 1);
    ::close(reader);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buffer).find("first"), std::string::npos);
    EXPECT_NE(ReadText(PrefsFile()).find("second"), std::string::npos);

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("data"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(PreferencesTest, CorruptOrOddFileIsReportedAndReadAsEmpty) {
    std::filesystem::create_directories(folder.File("data"));
    // The order matters, because the cases share one folder. Each bad file is moved aside under
    // the next unused suffix, so the second becomes ".corrupt.1". Cut-off JSON, a root that is not
    // an object and an empty file all count as corrupt.
    const struct {
        const char* content;
        const char* aside;
    } cases[] = {
        {"{\"UseMinutesKey\": 3", ".corrupt"},
        {"[1, 2, 3]", ".corrupt.1"},
        {"", ".corrupt.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        log.Clear();
        WriteText(PrefsFile(), c.content);
        Preferences::Load(PrefsFile());
        EXPECT_FALSE(Preferences::HasKey("UseMinutesKey"));
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "not a readable preferences file"));
        EXPECT_EQ(ReadText(PrefsFile() + c.aside), c.content)
            << "each corrupt file is kept aside, none replaced";
    }
    // Looked at again after the loop, to show that the later cases did not replace the first one's
    // copy.
    EXPECT_EQ(ReadText(PrefsFile() + ".corrupt"), "{\"UseMinutesKey\": 3");
    // Entries of a kind the store does not hold are skipped, the rest kept.
    WriteText(PrefsFile(), R"({"Good": 4, "Float": 1.5, "List": [1], "Huge": 99999999999, "Name": "x"})");
    Preferences::Load(PrefsFile());
    EXPECT_EQ(Preferences::GetInt("Good"), 4);
    EXPECT_EQ(Preferences::GetString("Name"), "x");
    EXPECT_FALSE(Preferences::HasKey("Float"));
    EXPECT_FALSE(Preferences::HasKey("Huge"));
    // Float, List and Huge make the three. Huge is a whole number, but 99999999999 does not fit a
    // 32-bit int, so it is skipped and not cut down.
    EXPECT_EQ(log.Count("ignoring the entry"), 3u);
}

TEST_F(PreferencesTest, FailedSaveSaysSoAndKeepsTheChangesForALaterSave) {
    // An ordinary file stands where the data folder would have to be, so neither the folder nor
    // the preferences file can be created.
    WriteText(folder.File("blocker"), "a file where a folder should be");
    Preferences::Load(folder.File("blocker/preferences.json"));
    Preferences::SetInt("UseMinutesKey", 12);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "was not saved"));
    // The failed save leaves the cached value in place.
    EXPECT_EQ(Preferences::GetInt("UseMinutesKey"), 12);
}

TEST_F(PreferencesTest, ChangesAreWrittenAtTheEndOfTheirFrameAndOnFocusLossOrPause) {
    Preferences::SetInt("IsLockedKey", 1);
    EXPECT_FALSE(std::filesystem::exists(PrefsFile())) << "not before the frame ends";
    Frames(1);
    EXPECT_NE(ReadText(PrefsFile()).find("IsLockedKey"), std::string::npos);

    Preferences::SetInt("UseMinutesKey", 9);
    // No frame runs between the change and this call, so the write has to happen inside it. The
    // pause below is tested the same way with another key.
    Application::SetFocus(false);
    EXPECT_NE(ReadText(PrefsFile()).find("UseMinutesKey"), std::string::npos);
    Preferences::SetInt("LockMinutesKey", 8);
    Application::SetPause(true);
    EXPECT_NE(ReadText(PrefsFile()).find("LockMinutesKey"), std::string::npos);
}

// A file that is there but cannot be read is not "nothing saved yet": it is left alone.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsReportedAndNeverOverwritten) {
    std::filesystem::create_directories(folder.File("data"));
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* logged;
    };
    // Each case puts something unreadable at the preferences path and names the log text it
    // expects. Opening a FIFO can block until a writer appears, and the device link has no end, so
    // Load must reject both without reading them through.
    const std::vector<Case> cases = {
        {"no permission",
         [&] {
             WriteText(PrefsFile(), R"({"BookNameKey": "mine"})");
             ::chmod(PrefsFile().c_str(), 0);
         },
         "cannot be read"},
        {"a FIFO", [&] { ::mkfifo(PrefsFile().c_str(), 0600); }, "not a regular file"},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", PrefsFile()); },
         "not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(PrefsFile()); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. For the link, this removes the link itself and not
        // the device it points to.
        std::filesystem::remove_all(PrefsFile());
        c.make();
        if (std::string(c.name) == "no permission" && ::access(PrefsFile().c_str(), R_OK) == 0) {
            continue;  // running as root: the permission does not bite
        }
        log.Clear();
        Preferences::Load(PrefsFile());
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, c.logged));
        EXPECT_FALSE(Preferences::HasKey("BookNameKey"));
        Preferences::SetString("BookNameKey", "other");
        // The explicit save fails, and the end of the frame and the quit below are the other two
        // routes that would write the changed value. None of them may replace the file.
        EXPECT_FALSE(Preferences::Save());
        Frames(1);
        Application::Quit();
        EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "not overwritten"));
        struct stat info {};
        // lstat looks at the link itself, so a link that had been replaced by a regular file would
        // not be mistaken for the device behind it.
        ASSERT_EQ(::lstat(PrefsFile().c_str(), &info), 0) << "still there";
        // Only the case without permission leaves a regular file. Its mode is restored first,
        // since the text could not be read back otherwise.
        if (S_ISREG(info.st_mode)) {
            ::chmod(PrefsFile().c_str(), 0600);
            EXPECT_EQ(ReadText(PrefsFile()), R"({"BookNameKey": "mine"})");
        }
        // Drops the cached change and the refusal to save, so the next case starts fresh. The data
        // path has to be set again afterwards.
        FrameLoop::Get().Reset();
        Application::SetPersistentDataPath(folder.File("data"));
    }
}

}  // namespace
