#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "platform/di/Lazy.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/FrameLoop.h"
#include "platform/l10n/LocalizationManager.h"
#include "tests/support/FrameDriver.h"

namespace coretest {

// ProjectModel, LockModel and UserModel wired as the project context wires them, on a device
// whose language is traditional Chinese and whose clock stands at a known local time (+08:00).
// Steps of a quarter second are exact in binary, so "61 s" means exactly 244 frames.
class CoreModelsTest : public testsupport::FrameTest {
  protected:
    using ProjectModel = zorp::Project::Model::ProjectModel;
    using LockModel = zorp::Project::Model::LockModel;
    using UserModel = zorp::Project::Model::UserModel;
    using DateTime = zorp::Core::DateTime;

    static constexpr double kLockStep = 0.25;
    static constexpr auto kOffset = std::chrono::hours(8);

    void SetUp() override {
        FrameTest::SetUp();
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-TW"); });
        platform::engine::DeviceClock::SetFixed(
            platform::engine::DeviceTime::FromLocal(2024, 5, 1, 9, 0, 0, kOffset));
        bus.DeclareSignal<zorp::Project::Signal::ChangeSceneSignal>();
        bus.DeclareSignal<zorp::Project::Signal::UpdateLockedTimeSignal>();
        bus.Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
            [this](const zorp::Project::Signal::ChangeSceneSignal& s) { scenes.push_back(s.SceneName); });
        bus.Subscribe<zorp::Project::Signal::UpdateLockedTimeSignal>(
            [this](const zorp::Project::Signal::UpdateLockedTimeSignal& s) {
                times.push_back(s.TimeString);
            });
        lockSettings.defaultUseMinutes = 45;
        lockSettings.defaultLockMinutes = 20;
        Start();
    }

    void TearDown() override {
        lock.reset();
        user.reset();
        project.reset();
        FrameTest::TearDown();
    }

    // A (re)start of the app: new models over the same stored preferences.
    void Start() {
        lock.reset();
        user.reset();
        project = std::make_unique<ProjectModel>(projectSettings);
        lock = std::make_unique<LockModel>(
            bus, lockSettings, platform::di::Lazy<UserModel>([this]() -> UserModel& { return *user; }));
        user = std::make_unique<UserModel>(*project, *lock);
    }

    // Frames and the device clock advance together, as they do on a running device.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / kLockStep + 0.5);
        for (int i = 0; i < frames; ++i) {
            platform::engine::DeviceClock::Advance(kLockStep);
            platform::engine::FrameLoop::Get().Step(kLockStep);
        }
    }

    static DateTime Now() { return DateTime::Now(); }

    ProjectModel::Settings projectSettings;
    LockModel::Settings lockSettings;
    platform::di::SignalBus bus;
    std::unique_ptr<ProjectModel> project;
    std::unique_ptr<LockModel> lock;
    std::unique_ptr<UserModel> user;
    std::vector<std::string> scenes;
    std::vector<std::string> times;
};

}  // namespace coretest
