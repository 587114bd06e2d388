/*
 * Tests the presenter that lives in the project context: scene changes requested by signal, the
 * back key and its quit popup, focus and pause handling, the debug console gesture and the logged
 * summary. Each test calls BuildProject first, since signals and services are resolved from the
 * built container. A scene change shows a transition popup, opens "Loading" and from there the
 * scene in NextSceneName, so several seconds must pass before the scene order is complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cloud/CloudService.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/ProjectPresenter.h"
#include "app/core/UserModel.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/services/DebugConsole.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::Application;
using platform::engine::Input;
using platform::engine::KeyCode;
using platform::engine::SceneManager;
using platform::ui::UIPopup;
using zorp::Project::ProjectPresenter;
using zorp::Project::Signal::ChangeSceneSignal;

class ProjectPresenterTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        for (const char* name : {"Home", "Show", "Game"}) RegisterEmpty(name);
    }
    void Change(const std::string& scene) {
        // The container must already be built here. The presenter reacts inside Fire, so callers
        // may count popups without stepping a frame.
        Resolve<platform::di::SignalBus>().Fire(ChangeSceneSignal{scene});
    }
    void PressBack() {
        Input::SimulateKeyPress(KeyCode::Escape);
        // The frames give the presenter time to see the key and create its popup before callers
        // count.
        Frames(2);
    }
    platform::ui::testing::UiTester ui;
};

TEST_F(ProjectPresenterTest, TwoRequestsInOneFrameGiveOneTransitionAndLoadTheSecondName) {
    BuildProject();
    Change("Show");
    Change("Game");
    EXPECT_EQ(PopupCount("Transition"), 1);
    // The name is overwritten by each request, while the popup from the first one is kept; that is
    // why only "Game" is loaded.
    EXPECT_EQ(ProjectPresenter::NextSceneName, "Game");
    Seconds(4);
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Game"}));
    EXPECT_TRUE(log.Contains("NEXT SCENE: Game"));
    EXPECT_FALSE(log.Contains("NEXT SCENE: Show"));
    EXPECT_EQ(PopupCount("Transition"), 0) << "the transition popup hides and goes";
}

TEST_F(ProjectPresenterTest, RequestDuringAChangeOnlyChangesTheTarget) {
    BuildProject();
    Change("Show");
    Frames(2);  // the popup is showing
    Change("Game");
    Seconds(4);
    // A single "Loading" entry shows that the second request joined the running change instead of
    // starting another.
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Game"}));
    // A later request is a change of its own again.
    Change("Home");
    Seconds(4);
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Game", "Loading", "Home"}));
}

TEST_F(ProjectPresenterTest, BackKeyOpensOneQuitPopupAndNothingDuringAChange) {
    BuildProject();
    auto& presenter = Resolve<ProjectPresenter>();
    Change("Show");
    PressBack();
    EXPECT_EQ(PopupCount("Quit"), 0) << "the key does nothing while the transition popup is up";
    Seconds(4);
    // The back key is blocked for as long as this popup exists, so it must be gone before the next
    // press means anything.
    ASSERT_FALSE(presenter.TransitionPopup());

    PressBack();
    EXPECT_EQ(PopupCount("Quit"), 1);
    // The popup needs time to finish showing; the next press then meets a fully open popup.
    Seconds(1);
    PressBack();
    EXPECT_EQ(PopupCount("Quit"), 1) << "nor while the quit popup is up";

    UIPopup* quit = presenter.QuitPopup();
    // The buttons are found by position: index 0 quits and index 1 cancels.
    ASSERT_NE(quit, nullptr);
    ASSERT_EQ(quit->Buttons().size(), 2u);
    ui.Tap(*quit->Buttons()[1]);  // cancel
    Seconds(2);
    EXPECT_FALSE(presenter.QuitPopup());
    EXPECT_FALSE(Application::QuitRequested());

    PressBack();
    ASSERT_EQ(PopupCount("Quit"), 1) << "after the cancelled popup has gone, the key opens it again";
    Seconds(1);
    ui.Tap(*presenter.QuitPopup()->Buttons()[0]);  // quit
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(log.Contains("ApplicationQuitHandler"));
}

TEST_F(ProjectPresenterTest, FocusAndPauseAreLoggedAndASelectionIsClearedAfter100Ms) {
    BuildProject();
    auto* selected = platform::engine::GameObject::Create("Field");
    auto& events = platform::ui::EventSystem::Current();
    events.SetSelectedGameObject(selected);

    Application::SetFocus(false);
    Application::SetFocus(true);
    EXPECT_TRUE(log.Contains("ApplicationFocusHandler, hasFocus: False"));
    EXPECT_TRUE(log.Contains("ApplicationFocusHandler, hasFocus: True"));
    // The selection is cleared 100 ms after the focus returns: at 50 ms it is still there, and 60
    // ms more brings the total to 110 ms.
    Seconds(0.05);
    EXPECT_EQ(events.CurrentSelectedGameObject(), selected);
    Seconds(0.06);
    EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);

    // Nothing selected when the focus comes back: nothing is waited for, and a selection made
    // afterwards stays.
    Application::SetFocus(false);
    Application::SetFocus(true);
    events.SetSelectedGameObject(selected);
    Seconds(0.5);
    EXPECT_EQ(events.CurrentSelectedGameObject(), selected);

    Application::SetPause(true);
    Application::SetPause(false);
    EXPECT_TRUE(log.Contains("ApplicationPauseHandler, isPause: True"));
    EXPECT_TRUE(log.Contains("ApplicationPauseHandler, isPause: False"));
}

// Builds the project with the debug console switched on and a known gesture, on a screen whose
// safe area does not start at the lower edge. Screen, safe area and gesture are all set before
// BuildProject, because the console already exists when it returns.
class DebugConsoleGestureTest : public ProjectPresenterTest {
  protected:
    void SetUp() override {
        ProjectPresenterTest::SetUp();
        platform::engine::Screen::SetSize(1000, 2000);
        platform::engine::Screen::SetSafeArea({0.0f, 100.0f, 1000.0f, 1800.0f});
        // The corner takes a tenth of the safe area on each side, a pause of more than 0.5 seconds
        // ends a burst, and a burst must have more than 4 taps.
        ProjectPresenter::DebugConsoleSettings gesture{0.1f, 0.5, 4};
        auto& project = platform::di::ProjectContext::Get();
        project.AddInstaller([gesture](platform::di::Container& c) {
            c.Bind<ProjectPresenter::DebugConsoleSettings>().FromMethod(
                [gesture] { return std::make_unique<ProjectPresenter::DebugConsoleSettings>(gesture); });
        });
        BuildProject([](zorp::Project::ProjectSettingsInstaller& settings) {
            settings.projectSettings.useDebugConsole = true;
            // The template has to be set here as well, in the adjust step, because the settings
            // are bound right after it.
            settings.projectSettings.debugConsoleTemplate = platform::services::DebugConsole::MakeTemplate();
        });
        auto& presenter = Resolve<ProjectPresenter>();
        ASSERT_TRUE(presenter.DebugConsole());
        canvas = presenter.DebugConsole()->GetComponent<platform::ui::Canvas>();
    }
    // `count` taps at `point`, `gap` seconds apart, then a pause long enough to end the burst.
    void Taps(int count, glm::vec2 point, double gap = 0.1) {
        for (int i = 0; i < count; ++i) {
            ui.Tap(point);
            Seconds(gap);
        }
        // One second is longer than the 0.5 second pause, so the next group starts counting from
        // zero.
        Seconds(1.0);
    }
    platform::ui::Canvas* canvas = nullptr;
};

TEST_F(DebugConsoleGestureTest, BurstInTheSafeAreaCornerTogglesTheConsole) {
    auto& presenter = Resolve<ProjectPresenter>();
    // A tenth of 1000 by 1800 is 100 by 180, and the corner starts at the safe area's own lower
    // edge, y = 100, not at the screen's.
    EXPECT_EQ(presenter.DebugConsoleCorner(), platform::engine::Rect(0.0f, 100.0f, 100.0f, 180.0f));
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->Enabled()) << "the console starts hidden";

    const glm::vec2 corner{50.0f, 150.0f};
    Taps(4, corner);
    EXPECT_FALSE(canvas->Enabled()) << "four taps are not more than four";
    // Five taps 0.1 seconds apart are one burst, and the fifth passes the limit of four.
    Taps(5, corner);
    EXPECT_TRUE(canvas->Enabled());
    Taps(5, corner);
    EXPECT_FALSE(canvas->Enabled()) << "a second burst hides it again";

    // A gap of 0.6 seconds is over the limit of 0.5, so these are five bursts of one tap each.
    Taps(5, corner, 0.6);
    EXPECT_FALSE(canvas->Enabled()) << "taps split by the pause are separate bursts";
    // Six taps would be enough inside the corner, but y = 50 is below its lower edge at 100, and x
    // = 150 in the next group is beyond its right edge at 100.
    Taps(6, {50.0f, 50.0f});  // below the safe area
    Taps(6, {150.0f, 150.0f});
    EXPECT_FALSE(canvas->Enabled()) << "taps outside the corner never count";
}

TEST_F(ProjectPresenterTest, ConsoleIsNeverMadeWhenSwitchedOff) {
    bool asked = false;
    BuildProject([&asked](zorp::Project::ProjectSettingsInstaller& settings) {
        // The flag is set inside the factory, so the test also notices a console that was made and
        // then removed again.
        settings.projectSettings.debugConsoleTemplate = platform::engine::Template("Console", [&asked] {
            asked = true;
            return platform::engine::GameObject::Create("Console");
        });
    });
    Frames(2);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(Resolve<ProjectPresenter>().DebugConsole());
}

TEST_F(ProjectPresenterTest, SummaryFollowsEachPageLoadAndNeverShowsTheClientSecret) {
    using zorp::project::service::CloudService;
    // The domains must be in place before the project is built, because the first page load starts
    // with the build and its summary names the current domain.
    CloudService::SetDomains({{"zh-TW", "ClientTW", "TopSecretValue", "https://tw.example/oauth",
                               "https://tw.example/", "https://tw.example/card"}});
    CloudService::SetDomainByLanguage("zh-TW");
    BuildProject();
    // The page load runs on worker threads and its results arrive in a later frame, so the summary
    // is not in the log before this.
    FinishWork();
    const std::vector<std::string> expected = {
        "程式名稱:StarOrchard",
        "程式版本:" + Application::Version(),
        "產品編號:QL208",
        "預設語系:" + Resolve<zorp::Project::Model::UserModel>().DefaultLanguage(),
        "預設網域:" + CloudService::CurrentDomain().ToString(),
        "是否開啟兒童鎖:False",
    };
    // Lines are gathered in log order and compared as a whole, which checks the order, the wording
    // and that each line appears once.
    std::vector<std::string> summary;
    for (const auto& line : log.Lines()) {
        for (const auto& start :
             {"程式名稱:", "程式版本:", "產品編號:", "預設語系:", "預設網域:", "是否開啟兒童鎖:"}) {
            if (line.starts_with(start)) summary.push_back(line);
        }
    }
    EXPECT_EQ(summary, expected);
    // The client name must be in the domain line; otherwise the next check would pass even if the
    // domain were not printed at all.
    EXPECT_NE(expected[4].find("ClientTW"), std::string::npos);
    EXPECT_FALSE(log.Contains("TopSecretValue"));

    // Another page load (as a scene runs it) logs the summary again.
    Resolve<zorp::Project::Model::PageModel>().Init();
    FinishWork();
    EXPECT_EQ(log.Count("程式名稱:"), 2u);
}

}  // namespace
