/*
 * Gives a test its own temporary folder and resets the shared frame loop before and after it.
 */
#include "tests/support/FrameDriver.h"

#include <unistd.h>

#include <atomic>

#include "platform/engine/Application.h"

namespace testsupport {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once; the counter separates folders within
    // one program.
    path_ = std::filesystem::temp_directory_path() /
            ("starorchard-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void FrameTest::SetUp() {
    platform::engine::Log::SetEcho(false);
    platform::engine::FrameLoop::Get().Reset();
    platform::engine::Application::SetPersistentDataPath(dataDir_.String());
}

void FrameTest::TearDown() { platform::engine::FrameLoop::Get().Reset(); }

}  // namespace testsupport
