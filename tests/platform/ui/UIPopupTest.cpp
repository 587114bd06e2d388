/*
 * Checks the life of a popup: it is built from a registered template, shown, hidden by a button, a
 * timer, a click or a call, and destroyed once hidden. The fixture registers one dialog builder,
 * and its opening helper logs the end of the showing and both ends of the hiding. Tests step the
 * frame loop past the animations and compare that log, the popup's state, and a handle that turns
 * false when the popup is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PopupRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPopup.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

// A modal popup: a full-screen overlay, a label and two buttons side by side.
engine::GameObject* BuildDialog() {
    ui::RectTransform* root = ui::RectTransform::Create("Dialog");
    root->Stretch();
    auto* popup = root->GameObject()->AddComponent<ui::UIPopup>();
    ui::RectTransform* overlay = ui::RectTransform::Create("Overlay", root);
    overlay->Stretch();
    overlay->GameObject()->AddComponent<ui::Image>();
    ui::RectTransform* label = ui::RectTransform::Create("Message", root);
    label->Place({0.5f, 0.5f}, {600, 100}, {0, 200});
    label->GameObject()->AddComponent<ui::Text>();
    std::vector<ui::Button*> buttons;
    for (int i = 0; i < 2; ++i) {
        ui::RectTransform* rect = ui::RectTransform::Create("Button" + std::to_string(i), root);
        // Offsets are from the centre of the dialog. With a width of 200, the buttons span -250 to
        // -50 and 50 to 250, so they do not overlap and a tap on one centre cannot land on the
        // other.
        rect->Place({0.5f, 0.5f}, {200, 100}, {i == 0 ? -150.0f : 150.0f, -200});
        rect->GameObject()->AddComponent<ui::Image>();
        buttons.push_back(rect->GameObject()->AddComponent<ui::Button>());
    }
    popup->SetLabels({label->GameObject()});
    popup->SetButtons(buttons);
    // Hiding on a button press is the template's setting; a test that needs the popup to stay open
    // turns it off on its own instance.
    popup->SetHideOnAnyButton(true);
    return root->GameObject();
}

class UIPopupTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The builder is registered rather than a finished popup, which lets each Get in these
        // tests produce a separate one.
        ui::PopupRegistry::Register("Dialog", BuildDialog);
    }

    // Subscribes before calling Show, so the end of the showing cannot be missed. The start of the
    // showing is not logged, which is why expected lists begin with "shown".
    ui::UIPopup* Open() {
        ui::UIPopup* popup = ui::UIPopup::Get("Dialog");
        popup->ShowBehavior().OnFinished().Subscribe([this] { events.push_back("shown"); });
        popup->HideBehavior().OnStart().Subscribe([this] { events.push_back("hide start"); });
        popup->HideBehavior().OnFinished().Subscribe([this] { events.push_back("hidden"); });
        popup->Show();
        return popup;
    }

    // An index beyond the dialog's two buttons makes at() throw instead of reading past the end.
    static ui::Button* ButtonOf(ui::UIPopup* popup, std::size_t i) { return popup->Buttons().at(i).Get(); }

    std::vector<std::string> events;
};

TEST_F(UIPopupTest, AnUnknownNameGivesNoPopup) {
    EXPECT_EQ(ui::UIPopup::Get("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("no popup template named 'Nope'"));
}

TEST_F(UIPopupTest, ANewPopupStartsHiddenInTheLayerAndShowsAtOnce) {
    ui::UIPopup* popup = ui::UIPopup::Get("Dialog");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsHidden());
    EXPECT_EQ(popup->PopupName(), "Dialog");
    EXPECT_EQ(popup->Transform()->Parent(), ui::UIPopup::Layer()->Transform());
    popup->Show();
    EXPECT_TRUE(popup->IsShowing());
    // Half a second is meant to outlast the default show animation, as it is in the other tests
    // that wait for a popup to settle.
    Seconds(0.5);
    EXPECT_TRUE(popup->IsVisible());
}

TEST_F(UIPopupTest, EveryGetMakesANewPopupAndTheLatestIsOnTop) {
    ui::UIPopup* first = Open();
    ui::UIPopup* second = Open();
    EXPECT_NE(first, second);
    Seconds(0.5);
    // Both dialogs have the same layout, so the centre of the first one's button lies under the
    // second dialog. The ray must therefore hit something belonging to the second.
    const glm::vec2 point = user.ScreenCenterOf(*ButtonOf(first, 0));
    engine::GameObject* hit = ui::EventSystem::Current().RaycastTopmost(point);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->Transform()->IsChildOf(second->Transform()));
}

TEST_F(UIPopupTest, AButtonHidesThePopupThenRunsItsCallbackAndThePopupGoesOnceHidden) {
    ui::UIPopup* popup = Open();
    // The callbacks go to the buttons by position; the empty function leaves the second button
    // without one.
    popup->SetButtonsCallbacks({[&] { events.push_back("first"); }, {}});
    // The popup destroys itself, so the raw pointer must not be used afterwards. The handle can
    // still be asked whether the object exists.
    const engine::Handle<ui::UIPopup> handle(popup);
    Seconds(0.5);
    user.Tap(*ButtonOf(popup, 0));
    // The callback runs during the tap, after the hiding has begun but before it has finished, so
    // the popup is still alive for it.
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hide start", "first"}));
    EXPECT_TRUE(handle);
    Seconds(0.5);
    EXPECT_EQ(events.back(), "hidden");
    EXPECT_FALSE(handle);  // destroyed once hidden
}

TEST_F(UIPopupTest, WithoutHideOnAnyButtonTheButtonOnlyRunsItsCallback) {
    ui::UIPopup* popup = Open();
    popup->SetHideOnAnyButton(false);
    int presses = 0;
    // One callback for two buttons: the second press finds none and must neither count nor hide
    // the popup.
    popup->SetButtonsCallbacks({[&] { ++presses; }});
    Seconds(0.5);
    user.Tap(*ButtonOf(popup, 0));
    user.Tap(*ButtonOf(popup, 1));  // no callback there: nothing at all
    Seconds(0.5);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(popup->IsVisible());
}

TEST_F(UIPopupTest, HideAfterShowCountsFromTheEndOfTheShowing) {
    ui::UIPopup* popup = ui::UIPopup::Get("Dialog");
    popup->SetAutoHideAfterShow(true, 2.0f);
    const engine::Handle<ui::UIPopup> handle(popup);
    popup->Show();
    // The real duration is read from the popup so that the two-second delay can be measured from
    // the end of the showing, not from the call to Show.
    const float showTime = popup->ShowBehavior().animation.duration;
    Seconds(showTime);
    ASSERT_TRUE(popup->IsVisible());
    // At 1.9 seconds the delay is still running; 0.15 more makes 2.05, just past the limit of 2,
    // so hiding has started but not ended.
    Seconds(1.9);
    EXPECT_TRUE(popup->IsVisible());
    Seconds(0.15);
    EXPECT_TRUE(popup->IsHiding());
    Seconds(0.5);
    EXPECT_FALSE(handle);
}

TEST_F(UIPopupTest, HideOnClickAnywhereWaitsUntilItIsShown) {
    ui::UIPopup* popup = Open();
    popup->SetHideOnClickAnywhere(true);
    // The point is near a screen corner, away from the label and the buttons, so only the
    // click-anywhere rule could hide the popup.
    user.Tap(glm::vec2{20, 20});  // still showing
    EXPECT_FALSE(popup->IsHiding());
    Seconds(0.5);
    user.Tap(glm::vec2{20, 20});
    EXPECT_TRUE(popup->IsHiding());
}

TEST_F(UIPopupTest, PopupsSurviveSceneChanges) {
    engine::SceneManager::RegisterScene("First",
                                        [](engine::Scene&) { engine::GameObject::Create("FirstRoot"); });
    engine::SceneManager::RegisterScene("Second",
                                        [](engine::Scene&) { engine::GameObject::Create("SecondRoot"); });
    engine::SceneManager::LoadScene("First");
    Frames(1);
    ui::UIPopup* popup = Open();
    const engine::Handle<ui::UIPopup> handle(popup);
    engine::SceneManager::LoadScene("Second");
    // Two frames are about 0.03 seconds, enough for the scene change while the popup is still in
    // the middle of its showing.
    Frames(2);
    ASSERT_NE(engine::GameObject::Find("SecondRoot"), nullptr);
    // The old scene's root being gone proves that the change really unloaded something the popup
    // had to outlive.
    EXPECT_EQ(engine::GameObject::Find("FirstRoot"), nullptr);
    ASSERT_TRUE(handle);
    Seconds(0.5);  // its showing goes on across the change
    EXPECT_TRUE(popup->IsVisible());
    popup->Hide();
    Seconds(0.5);
    EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace uitest
