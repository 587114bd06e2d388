/*
 * Checks that writing a file either replaces it completely or leaves the old content as it was,
 * with no temporary left beside it. Each test works in its own temporary folder and compares both
 * the content of the file and the full list of names in the folder. Failures are provoked by
 * swapping the low-level write function or by naming a folder that does not exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/AtomicFile.h"
#include "tests/platform/engine/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::AtomicFile;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Hidden names are included, which matters because the temporaries start with a dot.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Follows the convention of POSIX write, -1 with the reason in errno, so a disk error can be
// tested without one.
ssize_t FailingWrite(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}

TEST(AtomicFileTest, ReplacesTheWholeFileOwnerOnlyAndLeavesNothingBeside) {
    enginetest::TempFolder dir;
    // The stream is a temporary object, closed at the end of this statement, so the old content is
    // on disk before Write runs.
    std::ofstream(dir.File("page.jpg")) << "the old picture, longer than the new one";
    ASSERT_TRUE(AtomicFile::Write(dir.File("page.jpg"), std::string_view("new")));
    EXPECT_EQ(Read(dir.File("page.jpg")), "new");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"page.jpg"});
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("page.jpg").c_str(), &info), 0);
    // The mask strips the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndSaysWhatFailedWhere) {
    enginetest::TempFolder dir;
    std::ofstream(dir.File("prefs.json")) << "{\"old\":1}";
    struct Case {
        const char* name;
        fs::path path;
        AtomicFile::WriteFunction write;
        int error;
        std::string says;
    } const cases[] = {
        {"the write fails", dir.File("prefs.json"), FailingWrite, EIO,
         "cannot write " + dir.File("prefs.json")},
        {"no such folder", dir.Path() / "missing" / "prefs.json", nullptr, ENOENT, "missing/prefs.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile::SetWriteFunction(c.write);
        const AtomicFile::Outcome outcome = AtomicFile::Write(c.path, std::string_view("{\"new\":2}"));
        // The function is shared by the whole process, so the regular one is put back before
        // anything is checked; null selects it, as the second case does too.
        AtomicFile::SetWriteFunction(nullptr);
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        EXPECT_EQ(Read(dir.File("prefs.json")), "{\"old\":1}");
        // For the missing folder this also shows that Write did not create it.
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"prefs.json"});
    }
}

TEST(AtomicFileTest, WithoutReplaceAnExistingFileIsNeverTouched) {
    enginetest::TempFolder dir;
    AtomicFile::Options once;
    // Turns Write into create-once: if the name is taken, the call reports EEXIST and the first
    // content stays.
    once.replace = false;
    ASSERT_TRUE(AtomicFile::Write(dir.File("key"), std::string_view("first"), once));
    const AtomicFile::Outcome second = AtomicFile::Write(dir.File("key"), std::string_view("second"), once);
    EXPECT_EQ(second.error, EEXIST);
    EXPECT_EQ(Read(dir.File("key")), "first");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"key"});
}

// What a killed writer leaves goes with the next write of the same file; a write still running in
// this process, and other files' temporaries, stay.
TEST(AtomicFileTest, AWriteRemovesTheTemporariesOfItsFileThatAKilledProcessLeft) {
    enginetest::TempFolder dir;
    const std::string mine = std::to_string(::getpid());
    const std::string other = std::to_string(::getpid() + 1);
    // A temporary is named after its file, the writer's process id and a number. Just the first
    // entry goes: it belongs to a.jpg and carries another process id. The others have this
    // process's id, another file's name, or no number where the id should be.
    const std::string left[] = {".a.jpg." + other + "-3.tmp", ".a.jpg." + mine + "-9.tmp",
                                ".b.jpg." + other + "-1.tmp", ".a.jpg.x-1.tmp", ".a.jpg.notes.tmp"};
    for (const std::string& name : left) {
        std::ofstream(dir.File(name)) << "half";
    }
    ASSERT_TRUE(AtomicFile::Write(dir.File("a.jpg"), std::string_view("whole")));
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"a.jpg", ".a.jpg." + mine + "-9.tmp", ".b.jpg." + other + "-1.tmp",
                                     ".a.jpg.x-1.tmp", ".a.jpg.notes.tmp"}));
}

}  // namespace
