/*
 * Opens the real start scene and checks what follows once its hint is dismissed: the AR runtime
 * starts about a second later, then the loading scene leads to Home or Locked. The lock state in
 * the user model decides between the two. The device clock is fixed so that lock times can be
 * compared exactly, while engine time still advances with the frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/DateTime.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "app/scenes/start/StartPresenter.h"
#include "app/scenes/start/StartSceneData.h"
#include "app/scenes/start/StartView.h"
#include "platform/ar/ArRuntime.h"
#include "platform/engine/Application.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Time.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::Application;
using platform::engine::DeviceClock;
using platform::engine::DeviceTime;
using platform::engine::SceneManager;
using zorp::Core::DateTime;
using zorp::Project::Model::UserModel;

class StartPresenterTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        RegisterEmpty("Home");
        RegisterEmpty("Locked");
        zorp::Scene::Start::StartSceneData::Register();
        DeviceClock::SetFixed(DeviceTime::FromLocal(2024, 5, 1, 10, 0, 0, std::chrono::hours(8)));
    }
    // The project is built and its pending work finished before the scene loads, so the start
    // scene finds its services in place.
    void OpenStart() {
        BuildProject();
        FinishWork();
        SceneManager::LoadScene("Start");
        Frames(1);
    }
    platform::ui::UIPopup* ArHint() {
        // The popup may exist before it is visible, so both are tested, for at most 120 frames.
        // Null means it never showed.
        for (int i = 0; i < 120; ++i) {
            if (auto* popup = FindPopup("ArHint"); popup && popup->IsVisible()) return popup;
            Frames(1);
        }
        return nullptr;
    }
    // Resolved at each call, so it follows the project built for the current table row instead of
    // an earlier one.
    UserModel& User() { return Resolve<UserModel>(); }
    platform::ui::testing::UiTester ui;
    platform::rx::CompositeDisposable subscriptions;
};

TEST_F(StartPresenterTest, ShowsTheVersionAndTheHint) {
    Application::SetVersion("1.2.0");
    OpenStart();
    auto* view = platform::engine::FindObjectOfType<zorp::Scene::Start::StartView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->versionLabel->GetText(), "Version 1.2.0");
    EXPECT_NE(ArHint(), nullptr);
    Seconds(5);
    EXPECT_FALSE(platform::ar::ArRuntime::IsStarted()) << "nothing happens before the hint is dismissed";
    // Start is still the only load after five seconds, so nothing moves on by itself.
    EXPECT_EQ(loads, (std::vector<std::string>{"Start"}));
}

TEST_F(StartPresenterTest, DismissedHintStartsTheArRuntimeASecondLaterAndFollowsTheLock) {
    struct Case {
        const char* label;
        bool activeLock;
        bool storedPeriod;
        double minutesLeft;  // of the stored lock period
        const char* scene;
    };
    const Case cases[] = {
        {"lock off, stale lock times", false, true, 5.0, "Home"},
        {"lock on, period running", true, true, 5.0, "Locked"},
        {"lock on, period over", true, true, -1.0, "Home"},
        {"lock on, none stored", true, false, 0.0, "Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::engine::FrameLoop::Get().Reset();
        loads.clear();
        SetUp();
        OpenStart();
        const DateTime now = DateTime::Now();
        // The lock data is written after the scene has opened but before the tap, so the choice of
        // scene must be made from the values at dismissal.
        User().SetActiveLock(c.activeLock);
        if (c.storedPeriod) {
            User().SetIsLocked(true);
            // The stored period is 30 minutes long. With 5 minutes left it ran from 25 minutes ago
            // to 5 minutes ahead; with -1 it ran from 31 minutes ago to 1 minute ago and is over.
            User().SetLockedTime(now.AddMinutes(c.minutesLeft - 30.0));
            User().SetUnlockTime(now.AddMinutes(c.minutesLeft));
        }
        std::vector<std::string> remaining;
        Resolve<platform::di::SignalBus>()
            .Subscribe<zorp::Project::Signal::UpdateLockedTimeSignal>(
                [&](const zorp::Project::Signal::UpdateLockedTimeSignal& s) {
                    remaining.push_back(s.TimeString);
                })
            .AddTo(subscriptions);

        platform::ui::UIPopup* hint = ArHint();
        ASSERT_NE(hint, nullptr);
        ui.Tap(*hint->Buttons()[0]);
        const double tapped = platform::engine::Time::Scaled();
        // The 3 s limit keeps the loop from running forever if the runtime never starts; the check
        // after it then fails.
        while (!platform::ar::ArRuntime::IsStarted() && platform::engine::Time::Scaled() - tapped < 3.0)
            Frames(1);
        EXPECT_NEAR(platform::engine::Time::Scaled() - tapped, 1.0, 2 * kStep);
        Seconds(5);
        // An ASSERT, because the next lines index the list: Start, Loading, then the target scene.
        ASSERT_GE(loads.size(), 3u);
        EXPECT_EQ(loads[1], "Loading");
        EXPECT_EQ(loads[2], c.scene);
        if (std::string(c.scene) == "Locked") {
            ASSERT_FALSE(remaining.empty());
            EXPECT_EQ(remaining.front(), "00:05:00");  // the device clock stands still here
            EXPECT_TRUE(User().IsLocked());
        } else {
            // Going to Home also resets the stored lock. In the first row it was still set with
            // five minutes left, yet the flag and both times end up cleared.
            EXPECT_FALSE(User().IsLocked());
            EXPECT_EQ(User().UnlockTime(), DateTime::MinValue());
            EXPECT_EQ(User().LockedTime(), DateTime::MaxValue());
        }
        // Compares two booleans, so the rows with the lock off or the Locked scene also check that
        // the message is absent.
        EXPECT_EQ(log.Contains("APP使用剩餘時間: 00:30:00"), c.activeLock && std::string(c.scene) == "Home");
        // The handler refers to this row's local list, so it has to be gone before the list is.
        // The log is emptied so that the next row cannot match an old message.
        subscriptions.Clear();
        log.Clear();
    }
}

}  // namespace
