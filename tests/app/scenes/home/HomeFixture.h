/*
 * Prepares the Home scene for tests: a project context tied to a loopback server, a fixed device
 * language and clock, and empty scenes for the places Home can lead to. A test stores its data in
 * the models, opens Home, advances frames through `ui` and reads panels found by type. Scene
 * change signals and game events are collected in two lists while the test runs. The context must
 * be built before a model or the signal bus is resolved, and the panel accessors need Home to be
 * loaded.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/CloudModel.h"
#include "app/cloud/CloudService.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/core/UserModel.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/home/HomeSceneData.h"
#include "app/scenes/home/lock/LockPanels.h"
#include "app/scenes/home/robot/RobotView.h"
#include "app/scenes/home/user/ConnectPanel.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"
#include "app/scenes/home/user/UserPanel.h"
#include "app/scenes/home/wheel/SpinWheel.h"
#include "app/scenes/home/wheel/WheelView.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/GameEventMessage.h"
#include "platform/ui/SoundManager.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/cloud/CloudFixture.h"

namespace hometest {

using zorp::Project::Model::CloudModel;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::UserModel;
namespace UserView = zorp::Scene::Home::User::View;
namespace LockView = zorp::Scene::Home::Lock::View;
namespace Wheel = zorp::Scene::Home::Wheel;

// The app's project context against the loopback cloud server, the Home scene and empty
// stand-ins for the scenes its wheel opens. Scene changes asked for are recorded; the Home scene
// is opened directly (no transition).
class HomeTest : public cloudtest::CloudTest {
  protected:
    // Loading one of these replaces Home with a scene that builds nothing, which is how LeaveHome
    // closes it.
    static constexpr const char* kContentScenes[] = {"Show", "Story", "Record", "Game", "Cloud", "Locked"};

    void SetUp() override {
        CloudTest::SetUp();
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-CN"); });
        // A fixed time and UTC offset keep results the same whatever the clock and time zone of
        // the machine running the tests.
        platform::engine::DeviceClock::SetFixed(
            platform::engine::DeviceTime::FromLocal(2024, 5, 1, 9, 0, 0, std::chrono::hours(8)));
        zorp::Project::Helper::PopupTemplates::RegisterAll();
        zorp::Scene::Loading::LoadingSceneData::Register();
        zorp::Scene::Home::HomeSceneData::Register();
        for (const char* name : kContentScenes) {
            platform::engine::SceneManager::RegisterScene(name, [](platform::engine::Scene&) {});
        }
        // The installers have to be added before Build, and Build has to run before the
        // subscription below, because Bus() resolves from the finished container.
        auto& project = platform::di::ProjectContext::Get();
        project.AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
        project.AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
        project.Build();
        cloudtest::CloudService::SetDomainByLanguage("zh-CN");
        // The handler only notes the requested name and loads nothing. It captures this fixture,
        // so the subscription must not outlive the test; TearDown clears it.
        Bus()
            .Subscribe<zorp::Project::Signal::ChangeSceneSignal>(
                [this](const zorp::Project::Signal::ChangeSceneSignal& s) {
                    sceneRequests.push_back(s.SceneName);
                })
            .AddTo(subscriptions);
        // The returned id is the only handle for removing this listener, which also captures the
        // fixture.
        listener = platform::ui::GameEventMessage::AddListener(
            [this](const platform::ui::GameEventMessage& m) { events.push_back(m.EventName()); });
    }
    // The order matters: first the callbacks into this fixture are cut, then background work is
    // allowed to finish, and only then does the base class take down what that work may still be
    // using.
    void TearDown() override {
        platform::ui::GameEventMessage::RemoveListener(listener);
        subscriptions.Clear();
        platform::async::ThreadPool::Get().WaitIdle();
        CloudTest::TearDown();
    }

    template <class T>
    static T& Resolve() {
        return platform::di::ProjectContext::Get().GetContainer().Resolve<T>();
    }
    static platform::di::SignalBus& Bus() { return Resolve<platform::di::SignalBus>(); }
    static UserModel& User() { return Resolve<UserModel>(); }
    static CloudModel& Cloud() { return Resolve<CloudModel>(); }

    // Stores through the user model, so the password is kept in the form the app itself reads
    // back. Call it before OpenHome, as the automatic login starts from what is stored.
    void StoreLogin(const std::string& account = cloudtest::kAccount,
                    const std::string& password = cloudtest::kPassword) {
        User().SetUserAccount(account);
        User().SetUserPassword(password);
    }
    // Loads "Home" alone and runs its first frame (the scene's Start hooks).
    void OpenHome() {
        // The load alone does not run the Start hooks; the one frame after it does. That frame
        // also counts towards delays measured from the opening.
        platform::engine::SceneManager::LoadScene("Home");
        ui.Frames(1);
    }
    void LeaveHome() {
        platform::engine::SceneManager::LoadScene("Show");
        ui.Frames(1);
    }

    // Looks the object up afresh at each call, so nothing is left over from an earlier visit to
    // Home. The accessors below return references to the result and may be called only while the
    // scene holding that object is loaded.
    template <class T>
    static T* Find() {
        return platform::engine::FindObjectOfType<T>();
    }
    static UserView::LoginPanel& Login() { return *Find<UserView::LoginPanel>(); }
    static UserView::DetailPanel& Detail() { return *Find<UserView::DetailPanel>(); }
    static UserView::UserPanel& UserSide() { return *Find<UserView::UserPanel>(); }
    static LockView::LockPanel& LockSide() { return *Find<LockView::LockPanel>(); }
    static Wheel::WheelView& WheelButtons() { return *Find<Wheel::WheelView>(); }
    static Wheel::SpinWheel& Spin() { return *Find<Wheel::SpinWheel>(); }

    // Frames until `done`, at most `frames` of them (the loopback requests need real polls).
    bool Until(const std::function<bool()>& done, int frames = kMaxFrames) {
        // The condition is tested before each frame and once more after the last, so a condition
        // that already holds costs no frame. A false result means that the frames ran out; callers
        // wrap it in ASSERT_TRUE to stop there.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            ui.Frames(1);
        }
        return done();
    }
    // Counts exact names since the list was last cleared. Events from an earlier visit are
    // included unless the test clears `events` in between.
    int EventCount(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
    static bool MusicPlaying() {
        for (const auto& sound : platform::ui::SoundManager::Playing()) {
            if (sound->Database() == "Music" && sound->SoundName() == "HomeMusic" && sound->IsPlaying())
                return true;
        }
        return false;
    }
    // Counts the playing sounds of that name in whatever database, where MusicPlaying stops at the
    // first match from Music. A result of 2 means that the music was started again over a copy
    // still running.
    static int MusicCopies() {
        int count = 0;
        for (const auto& sound : platform::ui::SoundManager::Playing()) {
            if (sound->SoundName() == "HomeMusic" && sound->IsPlaying()) ++count;
        }
        return count;
    }

    // Logs in through the panel's own automatic login and waits for the details.
    void LogInAutomatically() {
        // Storing comes before opening, since the scene picks up the login by itself. If the
        // details never appear, the ASSERT ends only this helper and the calling test continues
        // with the failure recorded.
        StoreLogin();
        OpenHome();
        ASSERT_TRUE(Until([] { return Detail().IsShown(); }));
    }

    platform::ui::testing::UiTester ui;
    // Holds the scene names in the order they were asked for, repeats included.
    std::vector<std::string> sceneRequests;
    std::vector<std::string> events;
    platform::rx::CompositeDisposable subscriptions;
    platform::engine::HookId listener = 0;
};

}  // namespace hometest
