#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace testsupport {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Base fixture: a fresh frame loop per test, driven with a fixed step; never sleeps.
// Each test gets its own data folder, so nothing reaches the real user data folder.
class FrameTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    void Frames(int count, double step = kStep) { platform::engine::FrameLoop::Get().Run(count, step); }
    // Enough whole frames of `step` to cover `seconds`.
    void Seconds(double seconds, double step = kStep) {
        Frames(static_cast<int>(std::ceil(seconds / step - 1e-9)), step);
    }
    const std::filesystem::path& DataDir() const { return dataDir_.Path(); }

    platform::engine::Log::Capture log;

private:
    TempDir dataDir_;
};

}  // namespace testsupport
