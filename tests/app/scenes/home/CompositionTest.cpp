/*
 * Checks how the parts of the Home scene work together: the guide's pages, the language circle,
 * the pointer needle, and the panels on the robot while buttons are tapped in quick succession.
 * Most tests open the scene through the shared fixture, act with simulated taps and then read the
 * state from the views or the log. Animations need frames to settle, so the frame counts before a
 * check are part of what is tested. The page id test calls a static function and needs no scene.
 */
#include <gmock/gmock.h>

#include "app/scenes/home/circle/CircleView.h"
#include "app/scenes/home/circle/PointerView.h"
#include "app/scenes/home/guide/GuidePageView.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Toggle.h"
#include "tests/app/scenes/home/HomeFixture.h"

namespace hometest {
namespace {

using platform::l10n::LocalizationManager;
using zorp::Scene::Home::Guide::GuidePageView;

class CompositionTest : public HomeTest {
  protected:
    static GuidePageView& Guide() { return *Find<GuidePageView>(); }
    static std::string PageLabel() { return Guide().pageLabel->GetText(); }
    // Walks the direct children of the container in order and also takes pages that are still
    // being shown. More than one name in the result means that two pages overlap.
    static std::vector<std::string> ShownPages() {
        std::vector<std::string> shown;
        auto* container = Guide().pageContainer.Get();
        for (int i = 0; i < container->ChildCount(); ++i) {
            auto* view = container->GetChild(i)->GameObject()->GetComponent<platform::ui::UIView>();
            if (view && (view->IsVisible() || view->IsShowing())) shown.push_back(view->GameObject()->Name());
        }
        return shown;
    }
};

TEST_F(CompositionTest, TheGuideTurnsItsPagesAndLabelsThem) {
    OpenHome();
    EXPECT_THAT(ShownPages(), testing::ElementsAre("Guide-P1"));
    EXPECT_EQ(PageLabel(), "1 / 3");
    EXPECT_FALSE(Guide().previousButton->Interactable());
    EXPECT_TRUE(Guide().nextButton->Interactable());
    ui.Tap(*Guide().nextButton);
    EXPECT_TRUE(log.Contains("NextPage: 2"));
    ui.Tap(*Guide().nextButton);
    // Half a second of frames lets the page changes settle before the list is expected to hold the
    // last page alone.
    ui.Frames(30);
    EXPECT_THAT(ShownPages(), testing::ElementsAre("Guide-P3"));
    EXPECT_EQ(PageLabel(), "3 / 3");
    EXPECT_FALSE(Guide().nextButton->Interactable());
    EXPECT_TRUE(Guide().previousButton->Interactable());
    ui.Tap(*Guide().previousButton);
    EXPECT_TRUE(log.Contains("PreviousPage: 2"));
    ui.Frames(30);
    EXPECT_EQ(PageLabel(), "2 / 3");
    // A page fully shown lets touches through.
    auto* page = Guide().pageContainer->GetChild(1)->GameObject();
    // The child index counts from 0, so this is the page labelled 2, the one now showing. The
    // check includes what the page inherits from its parents.
    EXPECT_FALSE(platform::ui::CanvasGroup::InheritedBlocksRaycasts(*page->Transform()));
}

// An id matches only where no letter or digit adjoins it. P1 is contained in Guide-P10 and in AP1,
// but the digit after it in the first and the letter before it in the second rule them out, so
// page 1 is not confused with page 10.
TEST_F(CompositionTest, PageIdsMatchAsWholeTokens) {
    EXPECT_TRUE(GuidePageView::NameHasPageId("Guide-P1", "P1"));
    EXPECT_TRUE(GuidePageView::NameHasPageId("P1 intro", "P1"));
    EXPECT_FALSE(GuidePageView::NameHasPageId("Guide-P10", "P1"));
    EXPECT_FALSE(GuidePageView::NameHasPageId("Guide-P19", "P1"));
    EXPECT_FALSE(GuidePageView::NameHasPageId("AP1", "P1"));
    EXPECT_TRUE(GuidePageView::NameHasPageId("Guide-P10", "P10"));
}

TEST_F(CompositionTest, TheLanguageCircleSwitchesTheDisplayedLanguageOnly) {
    OpenHome();
    auto& circle = *Find<zorp::Scene::Home::Circle::CircleView>();
    EXPECT_TRUE(circle.cnToggle->IsOn()) << "mirrors the current language";
    EXPECT_FALSE(circle.twToggle->IsOn());
    const std::string stored = User().DefaultLanguage();
    ui.Tap(*circle.twToggle);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Chinese (Traditional)");
    EXPECT_EQ(User().DefaultLanguage(), stored) << "the stored language code stays";
    // The login panel was open before the switch, so this shows that a text already on screen is
    // translated anew.
    EXPECT_EQ(Login().hintText->GetText(), LocalizationManager::GetTranslation("home/login/hint"));
    ui.Tap(*circle.cnToggle);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Chinese (Simplified)");
}

TEST_F(CompositionTest, TheNeedleStartsAtNoneAndTurnsToTheLoginWhenNobodyIsLoggedIn) {
    OpenHome();
    auto& needle = *Find<zorp::Scene::Home::Circle::PointerView>();
    EXPECT_NEAR(needle.Transform()->LocalEulerAngles().z, 180.0f, 0.01f);
    // A second of frames covers both the delay before NotLogin is sent and the needle's turn from
    // 180 to 90 degrees.
    ui.Frames(60);
    EXPECT_NEAR(needle.Transform()->LocalEulerAngles().z, 90.0f, 0.5f);
}

// Taps on every button of the scene, one a frame, while panels change: nothing breaks and a panel
// is always shown on the robot.
TEST_F(CompositionTest, TapsEverywhereDuringEveryTransitionLeaveOnePanelShown) {
    // The lock password and the stored login bring both sides of the robot into play, so taps can
    // move between the user panel and the lock panel while a login is running.
    User().SetLockPassword("2468");
    StoreLogin();
    OpenHome();
    for (int round = 0; round < 3; ++round) {
        for (auto* button : platform::engine::FindObjectsOfType<platform::ui::Button>()) {
            // The buttons were collected before the taps began and belong to Home, so the loop
            // must stop once that scene is gone. The list is made afresh in each round.
            if (!platform::engine::SceneManager::GetSceneByName("Home")) break;
            if (button->GameObject()->Name().rfind("Wheel-", 0) == 0) continue;  // those leave the scene
            ui.Tap(*button);
            // The user side and the lock side must exclude each other after each single tap, not
            // just once the transitions end: a sum of 0 is an empty robot, 2 an overlap.
            const int shown = (UserSide().IsShown() ? 1 : 0) + (LockSide().IsShown() ? 1 : 0);
            ASSERT_EQ(shown, 1) << "after " << button->GameObject()->Name();
        }
    }
    ASSERT_TRUE(Until([] { return !Find<UserView::ConnectPanel>()->IsShown(); }));
}

}  // namespace
}  // namespace hometest
