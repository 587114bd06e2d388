// Every saver of the app on a disk that fills up at the first byte or part-way through the file:
// the caller or the log is told, the old file stays as it was, and the next save works.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/services/SecureStore.h"
#include "tests/app/reliability/Savers.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::AtomicFile;
using platform::engine::LogLevel;

std::atomic<long> g_room{0};

// A disk with `g_room` bytes left.
ssize_t FullDiskWrite(int fd, const void* data, std::size_t size) {
    const long room = g_room.load();
    if (room <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(room));
    g_room -= static_cast<long>(n);
    return ::write(fd, data, n);
}

std::map<std::string, std::optional<std::string>> Snapshot(const fs::path& folder,
                                                           const std::vector<std::string>& files) {
    std::map<std::string, std::optional<std::string>> snapshot;
    for (const auto& file : files) snapshot[file] = reliability::ReadFile(folder / file);
    return snapshot;
}

bool HasTemporaries(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().ends_with(".tmp")) return true;
    }
    return false;
}

class DiskFullTest : public testsupport::FrameTest {
  protected:
    void TearDown() override {
        AtomicFile::SetWriteFunction(nullptr);
        FrameTest::TearDown();
    }
};

TEST_F(DiskFullTest, EverySaverReportsAFullDiskKeepsTheOldFileAndSavesAgainOnceThereIsRoom) {
    const std::string key = platform::services::SecureStore::kKeyFileName;
    int index = 0;
    for (const reliability::Saver& saver : reliability::Savers()) {
        SCOPED_TRACE(saver.name);
        const fs::path folder = DataDir() / std::to_string(index++);
        fs::create_directories(folder);
        platform::engine::FrameLoop::Get().Reset();  // preferences and the store's key start afresh
        platform::engine::Application::SetPersistentDataPath(folder.string());
        // The key is made once and never rewritten: its old state is no file.
        const bool writtenOnce = saver.files == std::vector<std::string>{key};
        if (!writtenOnce) {
            ASSERT_EQ(saver.save(1), "");
        }
        const auto old = Snapshot(folder, saver.files);
        const long firstSize = old.begin()->second ? static_cast<long>(old.begin()->second->size()) : 32;

        for (const long room : {0L, firstSize / 2}) {
            SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
            platform::services::SecureStore::ForgetKey();
            platform::engine::Log::Capture capture;
            g_room = room;
            AtomicFile::SetWriteFunction(FullDiskWrite);
            const std::string failure = saver.save(2);
            AtomicFile::SetWriteFunction(nullptr);
            EXPECT_NE(failure, "") << "a failed save must not look like success";
            EXPECT_TRUE(failure.find("No space left on device") != std::string::npos ||
                        capture.Contains(LogLevel::Error, "No space left on device"))
                << failure;
            EXPECT_EQ(Snapshot(folder, saver.files), old);
            EXPECT_FALSE(HasTemporaries(folder));
        }

        platform::services::SecureStore::ForgetKey();
        EXPECT_EQ(saver.save(2), "");
        for (const auto& [file, bytes] : Snapshot(folder, saver.files)) {
            EXPECT_TRUE(bytes && !bytes->empty()) << file;
            if (!writtenOnce) {
                EXPECT_NE(bytes, old.at(file)) << file;
            }
        }
    }
}

// What the app does after a failed save: the sealed values of that run still open, and a later
// start with room makes the key that the next values are sealed with.
TEST_F(DiskFullTest, AStoreWhoseKeyCannotBeWrittenStillWorksForThisRunAndMakesItsKeyLater) {
    g_room = 0;
    AtomicFile::SetWriteFunction(FullDiskWrite);
    const std::string sealed = platform::services::SecureStore::Seal("pass");
    EXPECT_EQ(platform::services::SecureStore::Open(sealed), "pass");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "for this run only"));
    EXPECT_FALSE(fs::exists(platform::services::SecureStore::KeyPath()));

    AtomicFile::SetWriteFunction(nullptr);
    platform::services::SecureStore::ForgetKey();
    const std::string later = platform::services::SecureStore::Seal("pass");
    EXPECT_EQ(fs::file_size(platform::services::SecureStore::KeyPath()), 32u);
    platform::services::SecureStore::ForgetKey();
    EXPECT_EQ(platform::services::SecureStore::Open(later), "pass");
}

}  // namespace
