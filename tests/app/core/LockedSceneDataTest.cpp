/*
 * Runs the locked scene on the real project container and checks its countdown text while the lock
 * ticks and across scene changes. SetUp fixes the device language and clock, adds both installers
 * and registers the scenes, all before a test loads one. A tick then reaches the text through the
 * signal bus, and the tests read it back from the object at its scene path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "app/scenes/locked/LockedPresenter.h"
#include "app/scenes/locked/LockedSceneData.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/Text.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::di::ProjectContext;
using platform::engine::SceneManager;
using zorp::Core::DateTime;
using zorp::Project::Model::LockModel;
using zorp::Project::Model::UserModel;
using zorp::Project::Signal::UpdateLockedTimeSignal;

class LockedSceneDataTest : public testsupport::FrameTest {
  protected:
    // A quarter second is exact in binary, so four steps add up to one second without rounding
    // drift.
    static constexpr double kStep = 0.25;

    void SetUp() override {
        FrameTest::SetUp();
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh-TW"); });
        // With a fixed clock, time moves only through Run, which is what makes exact countdown
        // strings possible.
        platform::engine::DeviceClock::SetFixed(
            platform::engine::DeviceTime::FromLocal(2024, 5, 1, 9, 0, 0, std::chrono::hours(8)));
        ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectSettingsInstaller>());
        ProjectContext::Get().AddInstaller(std::make_unique<zorp::Project::ProjectInstaller>());
        zorp::Scene::Locked::LockedSceneData::Register();
        // An empty scene to move to, so that the locked scene and its text object go away.
        SceneManager::RegisterScene("Elsewhere", [](platform::engine::Scene&) {});
    }

    // The added 0.5 rounds to the nearest step count: Run(1) gives 4.5, cut to 4 steps. The clock
    // moves before each frame, so code run in that frame already sees the new time.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            platform::engine::DeviceClock::Advance(kStep);
            Frames(1, kStep);
        }
    }

    // Returns "(none)" when the object does not exist, which tells an unloaded scene from one with
    // the wrong text.
    static std::string TimeText() {
        auto* object = platform::engine::GameObject::Find("Canvas/TimeText");
        return object ? object->GetComponent<platform::ui::Text>()->GetText() : "(none)";
    }
    static platform::di::Container& Project() { return ProjectContext::Get().GetContainer(); }
};

TEST_F(LockedSceneDataTest, TheSceneShowsTheRemainingTimeOfTheRunningLock) {
    SceneManager::LoadScene("Locked");
    Frames(1);
    EXPECT_EQ(TimeText(), "休息一下吧！--:--:-- 後就可以繼續玩了。")
        << "the view's text until the first tick";

    auto& user = Project().Resolve<UserModel>();
    user.SetActiveLock(true);
    user.SetIsLocked(true);
    // Locked ten minutes ago for thirty minutes leaves 00:20:00, so one second of running shows
    // 00:19:59. The times are stored before Lock() starts the countdown.
    user.SetLockedTime(DateTime::Now().AddMinutes(-10));
    user.SetUnlockTime(user.LockedTime().AddMinutes(30));
    Project().Resolve<LockModel>().Lock();
    Run(1);
    EXPECT_EQ(TimeText(), "休息一下吧！00:19:59 後就可以繼續玩了。");
    Run(1);
    EXPECT_EQ(TimeText(), "休息一下吧！00:19:58 後就可以繼續玩了。");

    // No frame runs between the switch and the check, so the change of language itself must redraw
    // the text, keeping the last time received.
    platform::l10n::LocalizationManager::SetCurrentLanguage("Chinese (Simplified)");
    EXPECT_EQ(TimeText(), "休息一下吧！00:19:58 后就可以继续玩了。");
}

TEST_F(LockedSceneDataTest, TheSceneCanBeLeftAndOpenedAgainWhileTheLockTicks) {
    SceneManager::LoadScene("Locked");
    Frames(1);
    auto* context = platform::di::SceneContextComponent::Find(*SceneManager::GetSceneByName("Locked"));
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->GetContainer().TryResolve<zorp::Scene::Locked::LockedPresenter>(), nullptr);

    auto& bus = Project().Resolve<platform::di::SignalBus>();
    SceneManager::LoadScene("Elsewhere");
    Frames(1);
    EXPECT_EQ(TimeText(), "(none)");
    bus.Fire(UpdateLockedTimeSignal{"00:00:05"});  // reaches nobody, touches nothing

    SceneManager::LoadScene("Locked");
    Frames(1);
    // The signal is fired by hand with no lock running, and the text must change within Fire, as
    // no frame follows.
    bus.Fire(UpdateLockedTimeSignal{"00:10:00"});
    EXPECT_EQ(TimeText(), "休息一下吧！00:10:00 後就可以繼續玩了。") << "a new scene, a new presenter";
}

}  // namespace
