/*
 * Drives the login, connect and detail panels of the Home scene against the loopback cloud server.
 * Opening the scene with a stored login starts an automatic login after a fifth of a second; the
 * connect panel stands in until the server answers, and then either the details or the login panel
 * with a message follows. Without a usable login a NotLogin event is sent instead. The tests share
 * the user model, the server's faults and request log, and the recorded events. Stored logins and
 * faults therefore have to be in place before OpenHome, and events are cleared between visits that
 * are counted separately.
 */
#include <gmock/gmock.h>

#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/ui/GraphController.h"
#include "tests/app/scenes/home/HomeFixture.h"

namespace hometest {
namespace {

using cloudserver::Fault;
using testing::ElementsAre;

class AccountPanelTest : public HomeTest {};

TEST_F(AccountPanelTest, AStoredLoginConnectsAfterAFifthOfASecondAndShowsTheDetailsAsSent) {
    StoreLogin();
    // Holding the token request freezes the login halfway, so that the connect panel can be seen
    // before an answer replaces it.
    server->AddFault(Fault{.route = "token", .hold = true});
    OpenHome();
    EXPECT_TRUE(Login().IsShown());
    EXPECT_EQ(Login().accountInput->GetText(), cloudtest::kAccount) << "the stored account is shown";
    EXPECT_EQ(Login().passwordInput->DisplayText(),
              std::string(std::string(cloudtest::kPassword).size(), '*'))
        << "the stored password is masked";
    EXPECT_FALSE(WheelButtons().cloudButton->Interactable());

    ui.Frames(10);  // 1/6 s: not yet
    EXPECT_TRUE(Login().IsShown());
    EXPECT_TRUE(server->Requests().empty());
    // With the frame run by OpenHome, the ten above make at most 11/60 s, about 0.18 s. Three more
    // bring at least 13/60 s, about 0.22 s, which is past the fifth of a second.
    ui.Frames(3);
    EXPECT_TRUE(Find<UserView::ConnectPanel>()->IsShown());
    EXPECT_FALSE(Login().IsShown());
    // The request reaches the server outside the frame loop, so the test waits until it is held;
    // releasing earlier would find nothing to let go.
    ASSERT_TRUE(Until([&] { return server->HeldCount() == 1; }));
    server->ReleaseHeld();
    ASSERT_TRUE(Until([] { return Detail().IsShown(); }));
    EXPECT_FALSE(Find<UserView::ConnectPanel>()->IsShown());
    EXPECT_EQ(Detail().accountText->GetText(), cloudtest::kAccount);
    EXPECT_EQ(Detail().nicknameText->GetText(), "Reader");
    EXPECT_EQ(Detail().levelText->GetText(), "2");
    EXPECT_EQ(Detail().serialText->GetText(), "S-42");
    EXPECT_EQ(Detail().expirationText->GetText(), "2030-01-01");
    EXPECT_TRUE(WheelButtons().cloudButton->Interactable()) << "a login in this visit opens the cloud";
    EXPECT_EQ(EventCount("NotLogin"), 0);
}

TEST_F(AccountPanelTest, WithoutAStoredLoginNotLoginIsSentOnceAndLeavingEarlySendsNothing) {
    User().SetUserAccount(cloudtest::kAccount);  // an account without its password is no login
    OpenHome();
    // One second of frames is far more than the delay needs, which also shows that the event is
    // not repeated.
    ui.Frames(60);
    EXPECT_EQ(EventCount("NotLogin"), 1);
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(platform::ui::GraphController::Get("HomeGraph")->ActiveNodeName(), "Login");

    events.clear();
    LeaveHome();
    OpenHome();
    // OpenHome and LeaveHome run one frame each, so the scene lives for about 1/30 s. The 60
    // frames that follow would reveal a delayed start that outlived it.
    LeaveHome();  // within the fifth of a second
    ui.Frames(60);
    EXPECT_EQ(EventCount("NotLogin"), 0);

    StoreLogin();
    OpenHome();
    LeaveHome();
    ui.Frames(60);
    EXPECT_TRUE(server->Requests().empty()) << "no automatic login once the scene is gone";
}

TEST_F(AccountPanelTest, ASealedPasswordThatWillNotOpenReadsAsNoLogin) {
    User().SetUserAccount(cloudtest::kAccount);
    // Writes the preference directly, past SetUserPassword, so the key holds a value that the
    // model did not seal. The account alone must then count as no login.
    platform::engine::Preferences::SetString(UserModel::USER_PASSWORD_KEY, "bm31CDBaYAvwXWIgtRV6ij==");
    OpenHome();
    ui.Frames(30);
    EXPECT_EQ(EventCount("NotLogin"), 1);
    EXPECT_TRUE(server->Requests().empty());
}

// Only a refusal by the server erases the stored login; without an answer it is kept for the
// next start, and the message names what happened.
TEST_F(AccountPanelTest, ALoginFailureShowsItsReasonAndErasesTheLoginOnlyOnARefusal) {
    struct Case {
        const char* name;
        std::string password;
        Fault fault;
        bool stopServer;
        const char* message;
        bool erased;
    };
    // The case that stops the server has to stay last, since the loop does not start it again. An
    // empty route means that no fault is added.
    const std::vector<Case> cases = {
        {"wrong password", "Zq9-not-it", {}, false, "BadCredentials", true},
        {"held past the limit", cloudtest::kPassword, Fault{.route = "token", .hold = true}, false, "Timeout",
         false},
        {"refused connection", cloudtest::kPassword, {}, true, "Unconnected", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopServer) server->Stop();
        server->ClearFaults();
        if (!c.fault.route.empty()) server->AddFault(c.fault);
        StoreLogin(cloudtest::kAccount, c.password);
        events.clear();
        OpenHome();
        // The login panel is already shown before the automatic login begins. Waiting for the
        // connect panel first keeps the later wait for the login panel from succeeding at once,
        // before a request was made.
        ASSERT_TRUE(Until([] { return Find<UserView::ConnectPanel>()->IsShown(); }));
        if (c.fault.hold) {
            // The clock is sped up only after the server holds the request, so the limit runs out
            // on a request that was really sent.
            ASSERT_TRUE(Until([&] { return server->HeldCount() == 1; }));
            // The limit is counted in frame time: a fast clock reaches it in a few frames.
            platform::engine::Time::SetTimeScale(100.0f);
        }
        ASSERT_TRUE(Until([] { return Login().IsShown(); }));
        // The time scale applies to the whole engine, so it goes back to normal before the next
        // visit, whose frame counts rely on it. The held request is then released so that it does
        // not linger into the next case.
        platform::engine::Time::SetTimeScale(1.0f);
        server->ReleaseHeld();
        EXPECT_EQ(Login().messageText->GetText(), c.message);
        EXPECT_FALSE(WheelButtons().cloudButton->Interactable());
        EXPECT_EQ(User().HasLogin(), !c.erased);
        if (c.erased) {
            EXPECT_EQ(Login().accountInput->GetText(), "");
            EXPECT_EQ(Login().passwordInput->GetText(), "");
        } else {
            EXPECT_EQ(Login().accountInput->GetText(), cloudtest::kAccount) << "kept for another try";
            EXPECT_EQ(User().UserPassword(), c.password);
        }

        // The next visit: a refusal leaves nothing to log in with.
        events.clear();
        LeaveHome();
        server->ClearFaults();
        OpenHome();
        ui.Frames(20);
        // Twenty frames, a third of a second, cover the delay. An erased login gives one NotLogin;
        // a kept one gives none, because the automatic login starts again.
        EXPECT_EQ(EventCount("NotLogin"), c.erased ? 1 : 0);
        LeaveHome();
    }
}

TEST_F(AccountPanelTest, TheLoginButtonWaitsForBothFieldsAndLogsInWithWhatWasTyped) {
    OpenHome();
    ui.Frames(20);
    // The 20 frames carry the scene past the automatic login delay, so what follows is the work of
    // typing and tapping alone.
    EXPECT_FALSE(Login().loginButton->Interactable());
    ui.Type(*Login().accountInput, cloudtest::kAccount);
    EXPECT_FALSE(Login().loginButton->Interactable()) << "an account without a password";
    ui.Type(*Login().passwordInput, cloudtest::kPassword);
    EXPECT_TRUE(Login().loginButton->Interactable());
    EXPECT_EQ(Login().passwordInput->DisplayText().find('p'), std::string::npos)
        << "typed passwords are masked";
    ui.Tap(*Login().loginButton);
    EXPECT_EQ(User().UserAccount(), cloudtest::kAccount) << "editing ended before the click";
    EXPECT_EQ(User().UserPassword(), cloudtest::kPassword);
    ASSERT_TRUE(Until([] { return Detail().IsShown(); }));
    EXPECT_EQ(Detail().nicknameText->GetText(), "Reader");
}

TEST_F(AccountPanelTest, LongAndMultiByteCredentialsTravelWhole) {
    const std::string longPassword(1000, 'x');
    const std::string chinese = "家长的密码🌟";
    // The sizes count bytes: the long password has 1000, and the Chinese one 19, from five
    // characters of three bytes and one of four. Both must come back as an ordinary refusal, not
    // as a broken request.
    for (const std::string& password : {longPassword, chinese}) {
        SCOPED_TRACE(password.size());
        StoreLogin("nobody@example.com", password);
        OpenHome();
        // The login panel is also up before connecting, but with an empty message, so the wait
        // needs both conditions to mean that the answer has arrived.
        ASSERT_TRUE(Until([] { return Login().IsShown() && !Login().messageText->GetText().empty(); }));
        EXPECT_EQ(Login().messageText->GetText(), "BadCredentials");
        const auto tokens = server->Requests("token");
        ASSERT_FALSE(tokens.empty());
        EXPECT_NE(tokens.back().body.find("password="), std::string::npos);
        // Emptying the log makes the next pass prove its own request; otherwise the one from the
        // first password would satisfy the check.
        server->ClearRequests();
        LeaveHome();
    }
    // The same passwords typed into the panel are kept whole (no limit on the account inputs).
    OpenHome();
    ui.Type(*Login().passwordInput, chinese);
    EXPECT_EQ(Login().passwordInput->GetText(), chinese);
}

TEST_F(AccountPanelTest, TheGuestButtonOpensTheShipAndChangesNothing) {
    OpenHome();
    ui.Frames(20);
    ui.Tap(*Login().guestButton);
    EXPECT_EQ(platform::ui::GraphController::Get("HomeGraph")->ActiveNodeName(), "ShipOpen");
    EXPECT_FALSE(User().HasLogin());
    // Runs past the automatic login delay, so a login started behind the guest's back would have
    // reached the server.
    ui.Frames(20);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(AccountPanelTest, LogoutShowsTheEmptyLoginClosesTheCloudAndKeepsTheLock) {
    // The lock is set up before logging in, so the checks at the end tell whether logging out
    // touched it. Logging out erases the account and password but must leave the lock's password
    // and its active flag as they were.
    User().SetLockPassword("2468");
    User().SetActiveLock(true);
    LogInAutomatically();
    ui.Tap(*Detail().logoutButton);
    EXPECT_TRUE(Login().IsShown());
    EXPECT_EQ(Login().accountInput->GetText(), "");
    EXPECT_FALSE(WheelButtons().cloudButton->Interactable());
    EXPECT_FALSE(User().HasLogin());
    EXPECT_EQ(User().LockPassword(), "2468") << "logging out is no way around the lock";
    EXPECT_TRUE(User().ActiveLock());
}

}  // namespace
}  // namespace hometest
