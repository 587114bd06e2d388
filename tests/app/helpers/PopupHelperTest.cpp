/*
 * Drives the popup helper through simulated frames and taps, and checks what each kind of popup
 * does from opening to destruction. A popup is opened through the helper, time is advanced past
 * its animations, and the callbacks write words into a shared list whose content proves both the
 * order and the number of calls. The returned handle turns false once the popup has been destroyed
 * after its hide, which is how the tests see that it closed. Templates have to be registered
 * before a popup is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/helpers/PopupHelper.h"
#include "app/helpers/popups/CountdownStandIn.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Localize.h"
#include "platform/ui/PopupRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorp::Project::Helper::CountdownStandIn;
using zorp::Project::Helper::PopupHelper;
using zorp::Project::Helper::PopupTemplates;
namespace engine = platform::engine;
namespace ui = platform::ui;

class PopupHelperTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // A fixed device language keeps the tests from depending on the language of the machine
        // they run on.
        platform::l10n::LocalizationManager::SetDeviceLanguageProvider([] { return "zh-CN"; });
        PopupTemplates::RegisterAll();
    }

    // Long enough for any popup's show or hide animation.
    void Settle() { Seconds(0.5); }

    // A failed ASSERT here leaves only this function, not the calling test. The checks stop a tap
    // on a destroyed popup or past the end of its buttons.
    void Press(const PopupHelper::Popup& popup, std::size_t button) {
        ASSERT_TRUE(popup);
        ASSERT_LT(button, popup->Buttons().size());
        user.Tap(*popup->Buttons()[button].Get());
    }

    // Returns the localization key and not the displayed text, so comparisons hold in any
    // language. The popup must have a label whose object carries a Localize component.
    static std::string MessageTerm(const PopupHelper::Popup& popup) {
        return popup->Labels().front()->GetComponent<ui::Localize>()->Term();
    }

    ui::testing::UiTester user;
    // Callbacks append to this list by reference. As a fixture member it outlives the test body's
    // locals, so a late callback still has somewhere to write.
    std::vector<std::string> calls;
};

TEST_F(PopupHelperTest, EveryTemplateHasWhatItsFamilyNeeds) {
    struct Case {
        // The button count is exact, and needsLabel asks for a first label that can be localized.
        // hidesOnAnyButton is compared only in rows with buttons.
        const char* name;
        std::size_t buttons;
        bool hidesOnAnyButton;
        bool needsLabel;
    };
    const Case cases[] = {
        {PopupHelper::Toast, 0, true, false},          {PopupHelper::Transition, 0, true, false},
        {PopupHelper::Upload, 0, true, true},          {PopupHelper::Countdown, 0, true, false},
        {PopupHelper::ArHint, 1, true, true},          {PopupHelper::Permission, 1, true, true},
        {PopupHelper::DialogRecordOne, 1, true, true}, {PopupHelper::DialogRecordTwo, 2, true, true},
        {PopupHelper::DialogCloudOne, 1, true, true},  {PopupHelper::DialogCloudTwo, 2, true, true},
        {PopupHelper::Quit, 2, false, true},
    };
    // Fails when a template is registered without a row in the table, so a new template cannot go
    // unchecked.
    EXPECT_EQ(ui::PopupRegistry::Names().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::UIPopup* popup = ui::UIPopup::Get(c.name);
        // Ends the whole test, since the checks below dereference the popup.
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->IsHidden());
        EXPECT_EQ(popup->Buttons().size(), c.buttons);
        if (c.buttons > 0) {
            EXPECT_EQ(popup->HideOnAnyButton(), c.hidesOnAnyButton);
        }
        EXPECT_TRUE(popup->DestroyAfterHide());
        if (c.needsLabel) {
            ASSERT_FALSE(popup->Labels().empty());
            EXPECT_NE(popup->Labels().front()->GetComponent<ui::Localize>(), nullptr);
        }
        // The popup was fetched but not shown, so no hide will come to destroy it.
        engine::Object::Destroy(popup->GameObject());
    }
}

TEST_F(PopupHelperTest, AToastHidesItselfAfterItsDelayOnlyWhenTheDelayIsPositive) {
    const PopupHelper::Popup toast = PopupHelper::ShowToastPopup(2.0f);
    // A delay of zero means no automatic hide; this popup runs beside the other one as the
    // counterexample.
    const PopupHelper::Popup stays = PopupHelper::ShowToastPopup(0.0f);
    ASSERT_TRUE(toast);
    toast->ShowBehavior().OnFinished().Subscribe([&] { calls.push_back("shown"); });
    toast->HideBehavior().OnStart().Subscribe([&] { calls.push_back("hiding"); });
    while (!toast->IsVisible()) Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown"}));
    // The delay counts from the end of the show animation, which the loop above waits for. 1.95 s
    // is just short of the 2 s delay, and the next 0.1 s brings it to 2.05 s.
    Seconds(1.95);
    EXPECT_TRUE(toast->IsVisible());
    Seconds(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown", "hiding"}));
    Settle();
    // The hide animation is over and the popup destroyed, so the handle is now empty.
    EXPECT_FALSE(toast);
    Seconds(5);
    EXPECT_TRUE(stays);
    EXPECT_TRUE(stays->IsVisible());
}

TEST_F(PopupHelperTest, NoButtonCallbacksFollowTheShowAndHideEvents) {
    // The fourth callback is left empty, so the sequence also shows that an absent callback is
    // passed over.
    const PopupHelper::Popup popup = PopupHelper::ShowTransitionPopup(
        [&] { calls.push_back("show start"); }, [&] { calls.push_back("show finish"); },
        [&] { calls.push_back("hide start"); }, {});
    // Already recorded before any frame has run: the start of the show is reported from within the
    // opening call.
    EXPECT_EQ(calls, (std::vector<std::string>{"show start"}));
    Settle();
    popup->Hide();
    Settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"show start", "show finish", "hide start"}));
    EXPECT_FALSE(popup);
}

TEST_F(PopupHelperTest, TheCountdownCallbackRunsOnceWhenItsHidingHasFinished) {
    int finished = 0;
    bool startedHiding = false;
    const PopupHelper::Popup popup = PopupHelper::ShowCountdownPopup([&] {
        ++finished;
        // Checked inside the callback, because afterwards the flag would be true in either order.
        EXPECT_TRUE(startedHiding);
    });
    ASSERT_TRUE(popup);
    popup->HideBehavior().OnStart().Subscribe([&] {
        startedHiding = true;
        EXPECT_EQ(finished, 0);  // not yet at the start of the hide
    });
    // The two waits bracket the duration: 0.1 s before it nothing hides, 0.1 s after it the hide
    // has begun.
    Seconds(CountdownStandIn::kDuration - 0.1);
    EXPECT_FALSE(startedHiding);
    Seconds(0.2);
    EXPECT_TRUE(startedHiding);
    Settle();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(popup);
}

TEST_F(PopupHelperTest, ADecoratorTakesTheCountdownsPlace) {
    // Set before opening, because the decorator is applied while the popup is being created, as
    // the list shows right after the call.
    PopupTemplates::SetDecorator(PopupHelper::Countdown, [&](ui::UIPopup& popup) {
        calls.push_back("decorated " + popup.GameObject()->Name());
    });
    const PopupHelper::Popup popup = PopupHelper::ShowCountdownPopup({});
    EXPECT_EQ(calls, (std::vector<std::string>{"decorated Countdown"}));
    EXPECT_EQ(popup->GetComponent<CountdownStandIn>(), nullptr);
    ASSERT_NE(popup->Transform()->Find("Panel/Num3"), nullptr);
    Seconds(5);
    EXPECT_TRUE(popup->IsVisible());  // the count is the decorator's now
}

TEST_F(PopupHelperTest, OneButtonDialogsSetTheirMessageUnlessItIsEmpty) {
    const PopupHelper::Popup dialog = PopupHelper::ShowRecordDialogOnePopup("popup/message/time-up", {});
    EXPECT_EQ(MessageTerm(dialog), "popup/message/time-up");
    // The text is compared with the translation too, since a changed key alone would not prove
    // that the label was refreshed.
    EXPECT_EQ(dialog->Labels().front()->GetComponent<ui::Text>()->GetText(),
              platform::l10n::LocalizationManager::GetTranslation("popup/message/time-up"));
    const PopupHelper::Popup hint = PopupHelper::ShowArHintPopup([&] { calls.push_back("hint"); });
    EXPECT_EQ(MessageTerm(hint), "popup/ar-hint/message");  // the template's own text
    Settle();
    Press(hint, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"hint"}));
    // Checked without a frame in between: the tap itself runs the callback and starts the hide.
    EXPECT_TRUE(hint->IsHiding());
    Settle();
    EXPECT_FALSE(hint);
}

TEST_F(PopupHelperTest, TwoButtonDialogsRunTheCallbackOfTheButtonAndClose) {
    struct Case {
        std::size_t button;
        bool withCancel;
        std::vector<std::string> expected;
    };
    // The last row presses cancel without a cancel callback: nothing is recorded, yet the popup
    // must still close.
    const Case cases[] = {{0, true, {"submit"}}, {1, true, {"cancel"}}, {1, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The rows share the list, so words from the previous row would spoil the comparison.
        calls.clear();
        PopupHelper::Callback cancel;
        if (c.withCancel) cancel = [&] { calls.push_back("cancel"); };
        const PopupHelper::Popup popup = PopupHelper::ShowCloudDialogTwoPopup(
            "popup/cloud/ask-upload", [&] { calls.push_back("submit"); }, cancel);
        EXPECT_EQ(MessageTerm(popup), "popup/cloud/ask-upload");
        Settle();
        Press(popup, c.button);
        Settle();
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(popup);
    }
}

TEST_F(PopupHelperTest, QuitStaysUpOnSubmitAndHidesBeforeCancel) {
    // The cancel callback captures the handle that this very statement initializes. That works
    // because it runs only on a later tap, when the handle has been set.
    const PopupHelper::Popup quit = PopupHelper::ShowQuitPopup(
        [&] { calls.push_back("submit"); },
        [&] { calls.push_back(quit->IsHiding() ? "cancel while hiding" : "cancel"); });
    Settle();
    Press(quit, 0);
    // A second tap proves that submit neither closes the popup nor uses up its button.
    Press(quit, 0);
    Settle();
    EXPECT_TRUE(quit);
    EXPECT_TRUE(quit->IsVisible());
    // The callback reports what it sees, so the recorded word proves that the hide had started
    // before it ran.
    Press(quit, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"submit", "submit", "cancel while hiding"}));
    Settle();
    EXPECT_FALSE(quit);
}

TEST_F(PopupHelperTest, OpeningTwiceGivesTwoPopups) {
    const PopupHelper::Popup first = PopupHelper::ShowTransitionPopup({}, {}, {}, {});
    const PopupHelper::Popup second = PopupHelper::ShowTransitionPopup({}, {}, {}, {});
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Each opening creates its own instance; a shared one would let closing the first also close
    // the second.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(PopupHelperTest, AMissingTemplateGivesAnAbsentPopup) {
    // A missing template must give an empty handle and a log line instead of a crash.
    ui::PopupRegistry::Unregister(PopupHelper::Toast);
    EXPECT_FALSE(PopupHelper::ShowToastPopup(2.0f));
    EXPECT_TRUE(log.Contains("no popup template named 'Toast'"));
}

}  // namespace
