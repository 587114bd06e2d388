/*
 * Boots the splash scene against a headless permission backend and follows start-up through log
 * lines, popups and loaded scenes. The path runs from copying datasets (on Android) through the
 * permission checks to loading Start, fading out and unloading the splash scene; a refused
 * permission holds it at a popup. Platform, permissions and settings have to be in place before
 * Boot, which builds the scene. Many waits watch for exact log text, so changing a message in the
 * app makes them run to their frame limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/SplashView.h"
#include "app/scenes/splash/SplashSceneData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/services/HeadlessPermissionBackend.h"
#include "platform/services/Permissions.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::Application;
using platform::engine::RuntimePlatform;
using platform::engine::SceneManager;
using platform::engine::Time;
using platform::services::HeadlessPermissionBackend;
using platform::services::Permissions;
using platform::services::UserAuthorization;
using zorp::Scene::Splash::SplashSceneData;

class SplashViewTest : public flowtest::ProjectFlowTest {
  protected:
    void SetUp() override {
        ProjectFlowTest::SetUp();
        // An empty scene, so that loading it runs none of the real start scene's code.
        RegisterEmpty("Start");
        backend = std::make_shared<HeadlessPermissionBackend>();
        Permissions::SetBackend(backend);
        Application::SetStreamingAssetsPath(packaged.String());
    }
    // The settings are captured by value because the builder runs when the scene loads, not here.
    // A failed ASSERT leaves this method but not the calling test.
    void Boot(SplashSceneData::Settings settings = {}) {
        SceneManager::RegisterScene(SplashSceneData::kSceneName, [settings](platform::engine::Scene&) {
            SplashSceneData::Build(settings);
        });
        SceneManager::LoadScene(SplashSceneData::kSceneName);
        Frames(1);
        splash = platform::engine::FindObjectOfType<zorp::project::SplashView>();
        ASSERT_TRUE(splash);
    }
    // Frames until `done` holds (at most `limit`); how many ran.
    template <class Done>
    int FramesUntil(Done done, int limit = 2000) {
        // The condition is tested before the first frame, so 0 means it already held. Reaching the
        // limit is not a failure in itself: callers have to assert the condition afterwards.
        int frames = 0;
        while (!done() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // Taps the permission popup's button once it has shown.
    void TapPermissionButton() {
        // Popup() can be null before one has opened, hence the double condition here and the
        // assertion after the wait.
        FramesUntil([this] { return splash->Popup() && splash->Popup()->IsVisible(); }, 300);
        ASSERT_TRUE(splash->Popup());
        ASSERT_FALSE(splash->Popup()->Buttons().empty());
        ui.Tap(*splash->Popup()->Buttons()[0]);
    }
    // The frame between puts the loss and the return of focus in different frames. No frame runs
    // after the return, so the caller has to step on for the app to react.
    void LeaveAndComeBack() {
        Application::SetFocus(false);
        Frames(1);
        Application::SetFocus(true);
    }
    int Count(const std::string& line) const { return static_cast<int>(log.Count(line)); }

    testsupport::TempDir packaged;
    std::shared_ptr<HeadlessPermissionBackend> backend;
    // A handle, not a raw pointer, because the splash scene and its view can be unloaded while a
    // test is still running.
    platform::engine::Handle<zorp::project::SplashView> splash;
    platform::ui::testing::UiTester ui;
};

TEST_F(SplashViewTest, AllGrantedLoadsStartAfterAHundredFramesThenFadesAndUnloads) {
    Boot();
    FramesUntil([this] { return log.Contains("相簿權限: True"); });
    // The load routine begins with the published answer; it counts a frame at a time.
    const std::int64_t routineStart = Time::FrameCount();
    const int frames = FramesUntil([this] { return IsLoaded("Start"); });
    // A hundred counted frames, plus up to three for starting and activating the load.
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 103);
    EXPECT_EQ(splash->DisplayProgress(), 100);
    EXPECT_GE(Time::FrameCount() - routineStart, 100);
    EXPECT_EQ(PopupCount("Permission"), 0);

    const double activated = Time::Scaled();
    // This raw pointer is used only until the splash scene unloads.
    auto* content = splash->content.Get();
    ASSERT_NE(content, nullptr);
    // Half of a 0.4 s fade; the next 0.21 s takes the total to 0.41 s, just past its end.
    Seconds(0.2);
    EXPECT_GT(content->Alpha(), 0.0f) << "half way through the fade";
    EXPECT_LT(content->Alpha(), 1.0f);
    Seconds(0.21);
    EXPECT_FLOAT_EQ(content->Alpha(), 0.0f);
    // The fade ends well before the unloading, which follows about one second after activation.
    EXPECT_TRUE(IsLoaded(SplashSceneData::kSceneName));

    FramesUntil([] { return !IsLoaded(SplashSceneData::kSceneName); });
    const double unloaded = Time::Scaled() - activated;
    // The slack of a few frames covers both ends of the measurement, as each event is noticed only
    // after the frame in which it happened.
    EXPECT_GE(unloaded, 1.0 - 2 * kStep);
    EXPECT_LE(unloaded, 1.0 + 3 * kStep);
    EXPECT_TRUE(IsLoaded("Start"));
}

// Walks through two rounds of refusal and then a grant. The user answer is set to false so that
// asking for the permission does not grant it, which leaves the popup and the settings page as the
// way on.
TEST_F(SplashViewTest, AndroidDeniedKeepsThePopupUntilGrantedInTheSettingsPage) {
    Application::SetPlatform(RuntimePlatform::Android);
    backend->SetPermission(Permissions::Camera, false);
    backend->SetUserAnswer(false);
    Boot();

    TapPermissionButton();
    EXPECT_EQ(backend->SettingsOpened(), 1);
    // Back from the settings page without a change: checked again, the popup opens again.
    LeaveAndComeBack();
    // The first False line came from the check at boot, the second comes from the check after the
    // return. Waiting for it makes sure that the check has run again before the next tap.
    FramesUntil([this] { return Count("相機權限: False") == 2; });
    TapPermissionButton();
    EXPECT_EQ(backend->SettingsOpened(), 2);
    EXPECT_FALSE(IsLoaded("Start"));

    backend->SetPermission(Permissions::Camera, true);  // granted in the settings page
    LeaveAndComeBack();
    FramesUntil([] { return IsLoaded("Start"); });
    EXPECT_TRUE(IsLoaded("Start"));
    EXPECT_EQ(Count("相機權限: True"), 1);
    // Gives the hidden popup time to go away before popups are counted.
    Seconds(1);
    EXPECT_EQ(PopupCount("Permission"), 0);
}

TEST_F(SplashViewTest, GrantedWhileThePopupIsUpHidesIt) {
    Application::SetPlatform(RuntimePlatform::Android);
    backend->SetPermission(Permissions::Microphone, false);
    backend->SetUserAnswer(false);
    Boot();
    FramesUntil([this] { return splash->Popup() && splash->Popup()->IsVisible(); });
    ASSERT_TRUE(splash->Popup());
    // The check runs again (as after a return from the settings page) and now finds all granted.
    backend->SetPermission(Permissions::Microphone, true);
    // Started directly, without a tap or a change of focus, so the popup is still up when the
    // grant is found.
    splash->permissionRequester->CheckAllPermissions().Forget();
    FramesUntil([] { return IsLoaded("Start"); });
    Seconds(1);
    EXPECT_EQ(PopupCount("Permission"), 0);
}

// The permission is granted while the app is away, yet the camera check stays at one and Start is
// not loaded: on this platform a return alone does not resume start-up.
TEST_F(SplashViewTest, IosDoesNotCheckAgainOnReturn) {
    Application::SetPlatform(RuntimePlatform::IPhone);
    backend->SetAuthorization(UserAuthorization::WebCam, false);
    backend->SetUserAnswer(false);
    Boot();
    TapPermissionButton();
    backend->SetAuthorization(UserAuthorization::WebCam, true);
    LeaveAndComeBack();
    Seconds(3);
    EXPECT_EQ(Count("檢查相機權限"), 1);
    EXPECT_FALSE(IsLoaded("Start"));
}

TEST_F(SplashViewTest, FailedDatasetExtractionIsLoggedAndStartUpGoesOn) {
    Application::SetPlatform(RuntimePlatform::Android);
    SplashSceneData::Settings settings;
    // The packaged folder is empty in this test, so the copy is bound to fail. The camera answer
    // logged afterwards shows that the checks still ran.
    settings.dataSets = {"NotPackaged"};
    Boot(settings);
    FramesUntil([] { return IsLoaded("Start"); });
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Dataset extraction failed"));
    EXPECT_TRUE(log.Contains("相機權限: True"));
    EXPECT_TRUE(IsLoaded("Start"));
}

// The wait stops at the first camera check. The file has to exist by then, which proves the order
// of the two steps.
TEST_F(SplashViewTest, AndroidCopiesTheDatasetsBeforeTheChecks) {
    Application::SetPlatform(RuntimePlatform::Android);
    std::filesystem::create_directories(packaged.Path() / "ArTrack");
    for (const char* file : {"Pages.dat", "Pages.xml"})
        std::ofstream(packaged.Path() / "ArTrack" / file) << file;
    SplashSceneData::Settings settings;
    settings.dataSets = {"Pages"};
    Boot(settings);
    FramesUntil([this] { return log.Contains("檢查相機權限"); });
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "ArTrack" / "Pages.xml"));
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, "Dataset extraction failed"));
}

// Uses the same missing dataset as the failure test, so the absence of an error shows that no copy
// was even tried.
TEST_F(SplashViewTest, OtherPlatformsCopyNothing) {
    SplashSceneData::Settings settings;
    settings.dataSets = {"NotPackaged"};
    Boot(settings);
    FramesUntil([] { return IsLoaded("Start"); });
    EXPECT_FALSE(log.Contains("Dataset extraction failed"));
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "ArTrack"));
}

}  // namespace
