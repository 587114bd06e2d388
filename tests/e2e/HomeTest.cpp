/*
 * Runs the whole app through its usage lock in two ways. In the first, a parent logs in against a
 * loopback cloud server, sets a password and times, and the app must go to the Locked scene and
 * return to Home once the device clock passes the rest. In the second, a forked child runs the app
 * until it reports Locked through a pipe, is killed, and the app is started again on the same data
 * folder. Both fixtures turn off the launch at set-up, because server addresses or stored
 * preferences must be in place before Launch.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/cloud/CloudService.h"
#include "app/core/UserModel.h"
#include "app/scenes/home/lock/LockPanels.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"
#include "platform/di/ProjectContext.h"
#include "platform/engine/Preferences.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/GameEventMessage.h"
#include "platform/ui/SoundManager.h"
#include "tests/e2e/AppFixture.h"
#include "tools/cloud-server/CloudServer.h"

namespace {

using zorp::project::service::CloudService;
namespace UserView = zorp::Scene::Home::User::View;
namespace LockView = zorp::Scene::Home::Lock::View;

constexpr const char* kAccount = "reader@example.com";
// Contains an '@' and a space, so the login works only if both survive the encoding of the
// request.
constexpr const char* kPassword = "p@ss word";

// The result is null when there is no such object, and callers dereference it directly, so the
// scene that holds the panel must be loaded first.
template <class T>
T* Find() {
    return platform::engine::FindObjectOfType<T>();
}

// Counts only copies that are still playing, so 2 would mean that Home started its music twice and
// 0 that it stopped.
int MusicCopies() {
    int count = 0;
    for (const auto& sound : platform::ui::SoundManager::Playing()) {
        if (sound->SoundName() == "HomeMusic" && sound->IsPlaying()) ++count;
    }
    return count;
}

// The whole app against the loopback cloud server.
class HomeEndToEndTest : public e2e::AppFixture {
  protected:
    void SetUp() override {
        launchAtSetUp = false;
        AppFixture::SetUp();
        cloudserver::Options serverOptions;
        serverOptions.clients = {{"PemblyCHS", "TestClientSecret0001"},
                                 {"PemblyCHT", "TestClientSecret0001"}};
        serverOptions.users = {{kAccount, cloudserver::User{kPassword, "Reader", "2", "S-42", "2030-01-01"}}};
        server = std::make_unique<cloudserver::CloudServer>(serverOptions);
        // The server has to be started before its address is read, and the domains have to be set
        // before Launch. Both languages point to this one server, with client entries that match
        // those registered above.
        server->Start();
        const std::string url = server->BaseUrl();
        CloudService::SetDomains({
            {"zh-CN", "PemblyCHS", "TestClientSecret0001", url + "/oauth/token", url + "/", url + "/card"},
            {"zh-TW", "PemblyCHT", "TestClientSecret0001", url + "/oauth/token", url + "/", url + "/card"},
        });
        Launch();
        platform::net::HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        // The app is shut down before the server goes away, so it does not run on against a closed
        // address.
        AppFixture::TearDown();
        server.reset();
    }
    // Goes from start-up to a Home scene that can be tapped: past the hint, until Loading is gone
    // and the Transition popup no longer shows, then 30 more frames to settle.
    void ReachHome() {
        ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
        DismissArHint();
        ASSERT_TRUE(RunUntil([] { return IsLoaded("Home") && !IsLoaded("Loading"); }));
        ASSERT_TRUE(RunUntil([] { return ShownPopup("Transition") == nullptr; }));
        Frames(30);
    }
    // Looks the panel up on each call because Home is unloaded and loaded again during the test; a
    // reference kept from the first visit would dangle.
    static UserView::DetailPanel& Detail() { return *Find<UserView::DetailPanel>(); }

    std::unique_ptr<cloudserver::CloudServer> server;
};

TEST_F(HomeEndToEndTest, TheParentLogsInSetsTheLockAndTheChildIsLockedOutUntilItEnds) {
    ReachHome();
    auto& login = *Find<UserView::LoginPanel>();
    ui.Type(*login.accountInput, kAccount);
    ui.Type(*login.passwordInput, kPassword);
    ui.Tap(*login.loginButton);
    // The login goes through the server, so the detail panel appears some frames after the tap.
    ASSERT_TRUE(RunUntil([] { return Detail().IsShown(); }));
    EXPECT_EQ(Detail().nicknameText->GetText(), "Reader");

    // The first lock password: a mismatched pair, then a matching one shown back.
    ui.Tap(*Detail().lockButton);
    auto& first = *Find<LockView::FirstPanel>();
    ASSERT_TRUE(first.IsShown());
    ui.Type(*first.newPasswordInput, "1234");
    ui.Type(*first.againPasswordInput, "1235");
    ui.Tap(*first.settingButton);
    EXPECT_FALSE(first.messageText->GetText().empty());
    EXPECT_EQ(first.againPasswordInput->GetText(), "1235");
    // The rejected entry is still in the field, so it is cleared before the matching one is typed.
    first.againPasswordInput->SetText("");
    ui.Type(*first.againPasswordInput, "1234");
    ui.Tap(*first.settingButton);
    auto& retrieve = *Find<LockView::RetrievePanel>();
    ASSERT_TRUE(retrieve.IsShown());
    EXPECT_NE(retrieve.passwordText->GetText().find("1234"), std::string::npos);
    ui.Tap(*retrieve.settingButton);

    // On, one minute of use (held down from 30), 31 minutes of rest (a tap up from 30), save.
    auto& setting = *Find<LockView::SettingPanel>();
    ASSERT_TRUE(setting.IsShown());
    // Uses fixed steps of 1/30 s so that the hold can be counted in frames: 44 of them are about
    // 1.47 s. Going from 30 to 1 takes 29 steps, so the stepper has to repeat while it is pressed.
    platform::ui::testing::UiTester thirty(1.0 / 30.0);
    thirty.Tap(*setting.onToggle);
    thirty.Tap(*setting.lockMinutesStepper->incrementButton);
    EXPECT_EQ(setting.lockMinutesStepper->Value, 31);
    thirty.Press(*setting.useMinutesStepper->decrementButton);
    thirty.Frames(44);  // 1.5 s held
    thirty.Release();
    EXPECT_EQ(setting.useMinutesStepper->Value, 1);
    thirty.Tap(*setting.saveButton);
    // Read from the project container, which shows that the save reached the shared model and not
    // just the panel.
    auto& user =
        platform::di::ProjectContext::Get().GetContainer().Resolve<zorp::Project::Model::UserModel>();
    EXPECT_TRUE(user.ActiveLock());
    EXPECT_EQ(user.UseMinutes(), 1);
    EXPECT_EQ(user.LockMinutes(), 31);
    EXPECT_EQ(MusicCopies(), 1);

    // One minute of use has to pass in app time, so the default limit of 30 seconds would be too
    // short.
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Locked"); }, 90.0));
    EXPECT_FALSE(IsLoaded("Home"));
    EXPECT_EQ(MusicCopies(), 0) << "the music went with the Home scene";

    // The device clock moves past the rest: Home comes back, logged in again by itself.
    AwayFor(32 * 60);
    // 32 minutes is one more than the 31 of rest. The 10-second limit shows that the jump of the
    // clock ended the lock, not a long wait.
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home") && !IsLoaded("Loading"); }, 10.0));
    ASSERT_TRUE(RunUntil([] { return ShownPopup("Transition") == nullptr; }));
    EXPECT_EQ(MusicCopies(), 1);
    // Nothing is typed this time, so the panel can appear only if the login was kept.
    ASSERT_TRUE(RunUntil([] { return Detail().IsShown(); }));
    Frames(30);
    ui.Tap(*Detail().lockButton);
    EXPECT_TRUE(Find<LockView::InputPanel>()->IsShown()) << "the next visit asks for the password";
}

// The lock must hold when the app is killed right after a lock period starts: nothing waits for a
// clean quit to be stored.
class KilledAppTest : public e2e::AppFixture {
  protected:
    void SetUp() override {
        // The app must not run before the fork, since only the forking thread goes on in the
        // child.
        launchAtSetUp = false;
        AppFixture::SetUp();
    }
};

TEST_F(KilledAppTest, AKillRightAfterALockPeriodStartsFindsTheAppLockedOnTheNextStart) {
    // Stores an active lock with one minute of use and 30 of rest. The temporary stream closes at
    // the end of the statement, so the file is complete before the fork.
    std::ofstream(DataDir() / platform::engine::Preferences::kFileName)
        << R"({"ActiveLockKey": 1, "UseMinutesKey": 1, "LockMinutesKey": 30})";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The app as a process of its own, fast fixed frames, the hint tapped by the script.
        ::close(pipeFds[0]);
        options.tapPopups = {{"ArHint", 0}};
        // With steps of 0.25 s the minute of use takes 240 frames, and 600 seconds would be 2400.
        options.step = 0.25;
        options.seconds = 600.0;
        Launch();
        const int out = pipeFds[1];
        platform::engine::SceneManager::AddSceneLoadedListener(
            [out](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
                // The byte is written directly with no buffer, as soon as Locked has loaded, so
                // the kill follows the start of the lock closely.
                if (scene.Name() != "Locked") return;
                const char byte = 'L';
                (void)!::write(out, &byte, 1);
            });
        zorp::AppMain::Loop(options);
        ::_exit(3);  // never reached "Locked"
    }
    ::close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    // The parent has closed its own write end, so a child that exits without writing ends the poll
    // with a hang-up and the read returns 0. The wait is at most two minutes.
    const bool locked = ::poll(&ready, 1, 120000) == 1 && ::read(pipeFds[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    // Checked only after the child has been killed and reaped, so a failure leaves no process
    // behind.
    ASSERT_TRUE(locked) << "the child reached Locked";
    EXPECT_TRUE(WIFSIGNALED(status)) << "it was killed, not quit";

    // Both runs count from 9:00 on the device clock. The restart is at 9:05, while a 30-minute
    // rest begun after 9:00 lasts beyond 9:30, so the app must go to Locked and not to Home.
    AwayFor(5 * 60);
    Launch();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    DismissArHint();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Locked"); }));
    EXPECT_FALSE(IsLoaded("Home"));
}

}  // namespace
