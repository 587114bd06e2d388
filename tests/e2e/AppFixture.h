#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace e2e {

// The whole app booted headless as the binary boots it, in the test's own data folder, with a
// device clock that runs with the frames from a fixed local date-time (plus whatever the test
// moves it on by). Launch again after Quit to restart the app on the same data folder.
class AppFixture : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (launchAtSetUp) Launch();
    }
    void TearDown() override {
        if (running_) Quit();
        FrameTest::TearDown();
    }

    void Launch() {
        // What a process start begins with: the same data folder, a fresh loop.
        platform::engine::Application::SetPersistentDataPath(DataDir().string());
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-TW"); });
        platform::engine::DeviceClock::SetSource([this] {
            auto time = platform::engine::DeviceTime::FromLocal(2024, 5, 1, 9, 0, 0, std::chrono::hours(8));
            time.utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(clockOffset_ + platform::engine::Time::RealtimeSinceStartup()));
            return time;
        });
        platform::engine::SceneManager::AddSceneLoadedListener(
            [this](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
                loads.push_back(scene.Name());
            });
        zorp::AppMain::Boot(options);
        running_ = true;
    }
    // Ends the run as the binary does and drops everything a process exit would.
    void Quit() {
        platform::engine::Application::Quit();
        zorp::AppMain::Shutdown();
        clockOffset_ += platform::engine::Time::RealtimeSinceStartup();
        platform::engine::FrameLoop::Get().Reset();
        loads.clear();
        running_ = false;
    }
    // The device clock runs on by this much while the app is not running (or jumps on while it runs).
    void AwayFor(double seconds) { clockOffset_ += seconds; }

    // Frames until `done` holds, at most `limitSeconds` of them; whether it held.
    bool RunUntil(const std::function<bool()>& done, double limitSeconds = 30.0) {
        const double end = platform::engine::Time::Scaled() + limitSeconds;
        while (!done()) {
            if (platform::engine::Time::Scaled() > end) return false;
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        return true;
    }
    static bool IsLoaded(const std::string& name) {
        return platform::engine::SceneManager::GetSceneByName(name) != nullptr;
    }
    // A popup of that name that has finished showing, or null.
    static platform::ui::UIPopup* ShownPopup(const std::string& name) {
        for (auto* popup : platform::engine::FindObjectsOfType<platform::ui::UIPopup>()) {
            if (popup->PopupName() == name && popup->IsVisible()) return popup;
        }
        return nullptr;
    }
    // Waits for the start scene's hint and taps its button as a user would.
    void DismissArHint() {
        ASSERT_TRUE(RunUntil([] { return ShownPopup("ArHint") != nullptr; }));
        platform::ui::UIPopup* hint = ShownPopup("ArHint");
        ASSERT_FALSE(hint->Buttons().empty());
        ui.Tap(*hint->Buttons()[0]);
    }

    zorp::AppOptions options;
    // Fixtures that prepare something before the app starts clear it and call Launch themselves.
    bool launchAtSetUp = true;
    std::vector<std::string> loads;
    platform::ui::testing::UiTester ui;

  private:
    double clockOffset_ = 0.0;
    bool running_ = false;
};

}  // namespace e2e
