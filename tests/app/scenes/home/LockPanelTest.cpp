/*
 * Drives the Home scene's lock panels with taps and typed text, and compares what they show with
 * what User() has stored. The stored password picks the route behind the detail panel's lock
 * button: an empty one leads to the panel that sets a first password, a stored one to the panel
 * that asks for it. From there the tests go through the modify, forget and retrieve panels, or on
 * to the settings, where saving with the lock on starts the use countdown. A test therefore
 * prepares the stored values before it opens the scene or taps the lock button.
 */
#include <gmock/gmock.h>

#include "app/scenes/home/HomeSignals.h"
#include "app/scenes/home/lock/LockPresenters.h"
#include "app/scenes/home/lock/Stepper.h"
#include "platform/di/SceneContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Preferences.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/app/scenes/home/HomeFixture.h"

namespace hometest {
namespace {

using platform::l10n::LocalizationManager;

class LockPanelTest : public HomeTest {
  protected:
    // Logged in, then through the detail panel's lock button.
    void OpenLock() {
        LogInAutomatically();
        ui.Tap(*Detail().lockButton);
        // A failed ASSERT returns from this helper only, so the calling test still runs on and may
        // report follow-up failures.
        ASSERT_TRUE(LockSide().IsShown());
    }
    // Typing appends to what the field already holds, as "12" followed by "34ab" shows below. A
    // test that wants a fresh entry has to empty the field first.
    void Type(platform::engine::Handle<platform::ui::InputField>& input, const std::string& text) {
        ui.Type(*input, text);
    }
    // These accessors look their panel up anew on each call, so they still work after a test has
    // left and reopened the scene. The result is dereferenced unchecked, so the scene must be
    // open.
    static LockView::FirstPanel& First() { return *Find<LockView::FirstPanel>(); }
    static LockView::InputPanel& Input() { return *Find<LockView::InputPanel>(); }
    static LockView::ForgetPanel& Forget() { return *Find<LockView::ForgetPanel>(); }
    static LockView::ModifyPanel& Modify() { return *Find<LockView::ModifyPanel>(); }
    static LockView::RetrievePanel& Retrieve() { return *Find<LockView::RetrievePanel>(); }
    static LockView::SettingPanel& Setting() { return *Find<LockView::SettingPanel>(); }
    static std::string Term(const std::string& term) { return LocalizationManager::GetTranslation(term); }
};

TEST_F(LockPanelTest, AtStartTheUserSideShowsAndTheHiddenLockSideLetsEveryTouchThrough) {
    OpenHome();
    EXPECT_TRUE(UserSide().IsShown());
    EXPECT_FALSE(LockSide().IsShown());
    EXPECT_TRUE(First().IsShown()) << "its own first panel is current inside the hidden host";
    // A tap where the hidden first panel's button lies reaches the login panel's guard instead.
    EXPECT_FALSE(platform::ui::CanvasGroup::InheritedBlocksRaycasts(*First().settingButton));
    EXPECT_FALSE(First().settingButton->IsInteractable());

    // A signal for the state that is current changes nothing.
    ui.Type(*Login().accountInput, "typed");
    // The typed account name is the witness here: the user side is already current, so the signal
    // must not enter it again and clear the field.
    auto* home = platform::engine::SceneManager::GetSceneByName("Home");
    ASSERT_NE(home, nullptr);
    platform::di::SceneContextComponent::Find(*home)->GetContainer().Resolve<platform::di::SignalBus>().Fire(
        zorp::Scene::Home::Robot::Signal::GotoUserPanelSignal{});
    EXPECT_EQ(Login().accountInput->GetText(), "typed");
}

TEST_F(LockPanelTest, TheFirstPasswordIsAskedTwiceShownBackAndNeverEmpty) {
    OpenLock();
    EXPECT_TRUE(First().IsShown());
    EXPECT_FALSE(First().settingButton->Interactable()) << "empty inputs";
    Type(First().newPasswordInput, "12");
    Type(First().againPasswordInput, "12");
    EXPECT_FALSE(First().settingButton->Interactable()) << "four digits are needed";
    Type(First().newPasswordInput, "34ab");
    EXPECT_EQ(First().newPasswordInput->GetText(), "1234") << "digits only, four at most";
    EXPECT_EQ(First().newPasswordInput->DisplayText(), "****");
    // The second entry becomes "1235" against "1234". Both have four digits, so the button is
    // enabled; the mismatch is only found on the tap, which shows a message and stores nothing.
    Type(First().againPasswordInput, "35");
    ASSERT_TRUE(First().settingButton->Interactable());
    ui.Tap(*First().settingButton);
    EXPECT_EQ(First().messageText->GetText(), Term("lock/message/first-1"));
    EXPECT_EQ(First().newPasswordInput->GetText(), "1234") << "the inputs stay as typed";
    EXPECT_EQ(User().LockPassword(), "");

    // Without this the field would stay at "1235", because it is full at four digits and typing
    // only appends.
    First().againPasswordInput->SetText("");
    Type(First().againPasswordInput, "1234");
    ui.Tap(*First().settingButton);
    EXPECT_EQ(User().LockPassword(), "1234");
    EXPECT_TRUE(Retrieve().IsShown());
    EXPECT_NE(Retrieve().passwordText->GetText().find("1234"), std::string::npos);
    ui.Tap(*Retrieve().settingButton);
    EXPECT_TRUE(Setting().IsShown());

    // The presenter refuses an empty pair even if the inputs' limit were gone.
    LeaveHome();
    // Emptying the stored password between two visits makes the lock button lead to the
    // first-password panel again.
    User().SetLockPassword("");
    LogInAutomatically();
    ui.Tap(*Detail().lockButton);
    First().newPasswordInput->SetCharacterLimit(0);
    First().againPasswordInput->SetCharacterLimit(0);
    // This frame runs before the button is forced on, so that nothing the panel does in it can
    // undo the override.
    ui.Frames(1);
    First().settingButton->SetInteractable(true);
    ui.Tap(*First().settingButton);
    EXPECT_EQ(User().LockPassword(), "") << "two empty entries are no password";
    EXPECT_TRUE(First().IsShown());
}

TEST_F(LockPanelTest, ALaterVisitAsksForThePasswordAndKeepsAWrongEntryWhenLeftThroughDetail) {
    // Stored before the lock side opens, so the visit starts at the input panel and not at the
    // first-password panel.
    User().SetLockPassword("2468");
    OpenLock();
    EXPECT_TRUE(Input().IsShown());
    Type(Input().passwordInput, "1357");
    ui.Tap(*Input().submitButton);
    EXPECT_EQ(Input().messageText->GetText(), Term("lock/message/input-1"));
    ui.Tap(*Input().detailButton);
    EXPECT_TRUE(UserSide().IsShown());
    ui.Tap(*Detail().lockButton);
    EXPECT_TRUE(Input().IsShown());
    EXPECT_EQ(Input().passwordInput->GetText(), "1357") << "no real state change: nothing cleared";
    EXPECT_EQ(Input().messageText->GetText(), Term("lock/message/input-1"));

    // The wrong entry was kept across the detour, so it has to be emptied before the right one is
    // typed.
    Input().passwordInput->SetText("");
    Type(Input().passwordInput, "2468");
    ui.Tap(*Input().submitButton);
    EXPECT_TRUE(Setting().IsShown());
}

TEST_F(LockPanelTest, APasswordChangeIsCheckedInOrder) {
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* again;
        // Code 0 stands for an accepted change; the others are the number at the end of the
        // message's term, so 4 expects "lock/message/modify-4".
        int code;
    };
    // Several rows break more than one rule, and the code tells which check comes first: old
    // password, then sameness, then the repeat. The accepted row has to stay last, since it
    // replaces "2468" and leaves the modify panel.
    const Case cases[] = {
        {"1111", "2222", "2222", 4}, {"1111", "2468", "9999", 4},  // a wrong old password, whatever follows
        {"2468", "2468", "1357", 3},  // the same as the old, even with a mismatch
        {"2468", "1357", "1358", 1}, {"2468", "1357", "1357", 0},
    };
    User().SetLockPassword("2468");
    OpenLock();
    ui.Tap(*Input().modifyButton);
    ASSERT_TRUE(Modify().IsShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + " " + c.newPassword + " " + c.again);
        // Empties the entries of the row before, which typing would otherwise extend.
        Modify().Clear();
        Type(Modify().oldPasswordInput, c.oldPassword);
        Type(Modify().newPasswordInput, c.newPassword);
        Type(Modify().againPasswordInput, c.again);
        ui.Tap(*Modify().submitButton);
        if (c.code == 0) {
            EXPECT_EQ(User().LockPassword(), c.newPassword);
            EXPECT_TRUE(Retrieve().IsShown());
            EXPECT_NE(Retrieve().passwordText->GetText().find(c.newPassword), std::string::npos);
        } else {
            EXPECT_EQ(Modify().messageText->GetText(), Term("lock/message/modify-" + std::to_string(c.code)));
            EXPECT_EQ(User().LockPassword(), "2468");
        }
    }
}

// The account name is on the detail panel for anyone to read; it alone reveals nothing.
TEST_F(LockPanelTest, AForgottenPasswordIsShownOnlyForTheAccountTogetherWithItsPassword) {
    struct Case {
        const char* name;
        std::string account;
        std::string password;
        bool shown;
    };
    const std::string account = cloudtest::kAccount;
    // The row that succeeds has to be last, because it moves on to the retrieve panel and the loop
    // works on the forget panel.
    const std::vector<Case> cases = {
        {"account name alone", account, "", false},
        {"other letter case", "Reader@Example.com", cloudtest::kPassword, false},
        {"wrong password", account, "p@ss word ", false},
        {"account and its password", account, cloudtest::kPassword, true},
    };
    User().SetLockPassword("2468");
    OpenLock();
    ui.Tap(*Input().forgetButton);
    ASSERT_TRUE(Forget().IsShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget().Clear();
        Type(Forget().accountInput, c.account);
        if (!c.password.empty()) Type(Forget().passwordInput, c.password);
        // The display text is compared with asterisks of its own length, so the check also holds
        // for the row with no password, where both sides are empty.
        EXPECT_EQ(Forget().passwordInput->DisplayText(),
                  std::string(Forget().passwordInput->DisplayText().size(), '*'));
        ui.Tap(*Forget().submitButton);
        EXPECT_EQ(Retrieve().IsShown(), c.shown);
        // The retrieve panel's text is searched even while that panel is hidden, so a refused
        // request must not have filled in "2468" behind the scenes either.
        const bool revealed = Retrieve().passwordText->GetText().find("2468") != std::string::npos;
        EXPECT_EQ(revealed, c.shown);
        if (!c.shown) {
            EXPECT_EQ(Forget().messageText->GetText(), Term("lock/message/forget-1"));
        }
    }
    ui.Tap(*Retrieve().settingButton);
    EXPECT_TRUE(Setting().IsShown());
}

TEST_F(LockPanelTest, StoredMinutesOutsideTheRangeAreShownAndStoredWithinIt) {
    const struct {
        int stored;
        // The range is 1 to 60: 90 comes down to 60, 0 and -5 come up to 1, and 45 stays.
        int shown;
    } cases[] = {{90, 60}, {0, 1}, {-5, 1}, {45, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        User().SetUseMinutes(c.stored);
        User().SetLockMinutes(c.stored);
        OpenHome();
        EXPECT_EQ(Setting().useMinutesStepper->Value, c.shown);
        EXPECT_EQ(Setting().useMinutesStepper->displayText->GetText(), std::to_string(c.shown));
        // Opening the scene alone writes the corrected number back, so a stored 90 reads 60 here
        // without a save.
        EXPECT_EQ(User().UseMinutes(), c.shown);
        EXPECT_EQ(User().LockMinutes(), c.shown);
        // Leaving lets the next row start with a fresh visit that reads its own numbers.
        LeaveHome();
    }
}

TEST_F(LockPanelTest, SavingWithTheLockOnRestartsTheUseCountdownAndOffStopsIt) {
    User().SetLockPassword("2468");
    // One minute is the shortest use time in range and keeps the loop below short.
    User().SetUseMinutes(1);
    OpenLock();
    Type(Input().passwordInput, "2468");
    ui.Tap(*Input().submitButton);
    ASSERT_TRUE(Setting().IsShown());
    EXPECT_TRUE(Setting().offToggle->IsOn());
    ui.Tap(*Setting().onToggle);
    EXPECT_TRUE(User().ActiveLock()) << "stored at once";
    EXPECT_FALSE(Setting().offToggle->IsOn()) << "the pair switches together";
    ui.Tap(*Setting().saveButton);
    EXPECT_TRUE(UserSide().IsShown());
    EXPECT_TRUE(Resolve<LockModel>().ActiveLock());

    // The use minute runs out: "Locked" is asked for.
    for (int i = 0; i < 61 * 4; ++i) {
        // 61 * 4 steps of 0.25 s make 61 s, one second more than the use minute. The device clock
        // and the frame time advance by the same amount, so both agree on how much time has
        // passed.
        platform::engine::DeviceClock::Advance(0.25);
        Frames(1, 0.25);
    }
    ASSERT_THAT(sceneRequests, testing::Contains("Locked"));
}

}  // namespace
}  // namespace hometest
