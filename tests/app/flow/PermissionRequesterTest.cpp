/*
 * Drives the permission requester through a headless backend whose answers and request counts the
 * tests control. A check goes through camera, microphone and album in that order, may wait for a
 * dialog on the way, and publishes one value at the end. Which questions are asked depends on the
 * platform set on Application, so the tests for Android and iOS set it before they start a
 * request. The log shows which answers were found and which devices were listed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/PermissionRequester.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/media/Microphone.h"
#include "platform/services/CameraDevices.h"
#include "platform/services/HeadlessPermissionBackend.h"
#include "platform/services/Permissions.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Application;
using platform::engine::GameObject;
using platform::engine::RuntimePlatform;
using platform::services::GalleryPermissionState;
using platform::services::HeadlessPermissionBackend;
using platform::services::Permissions;
using platform::services::UserAuthorization;
using zorp::Project::PermissionRequester;

class PermissionRequesterTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        backend = std::make_shared<HeadlessPermissionBackend>();
        Permissions::SetBackend(backend);
        // Fixed device names make the listing lines in the log predictable on any machine.
        platform::services::CameraDevices::SetNames(std::vector<std::string>{"Back Camera"});
        platform::media::Microphone::SetTestDevices({"Built-in Microphone"});
        requester = GameObject::Create("Requester")->AddComponent<PermissionRequester>();
        // Despite the event's name, the published value is true when a permission is missing and
        // false when all are there.
        requester->OnHasAllPermissions().Subscribe([this](bool missing) { published.push_back(missing); });
    }

    // Runs a full check and the frames it needs; the value it published.
    std::optional<bool> Check(int frames = 120) {
        // Values from earlier checks are dropped, so exactly one entry must come from this run.
        // None or several give nullopt, which equals neither true nor false and so fails the
        // caller's comparison. The default of 120 frames is two seconds, enough for three waits of
        // half a second.
        published.clear();
        auto task = requester->CheckAllPermissions();
        Frames(frames);
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        if (published.size() != 1) return std::nullopt;
        return published[0];
    }

    std::shared_ptr<HeadlessPermissionBackend> backend;
    platform::engine::Handle<PermissionRequester> requester;
    std::vector<bool> published;
};

TEST_F(PermissionRequesterTest, OtherPlatformsTakeTheThreeAnswersAndStillListTheDevices) {
    struct Case {
        bool camera, microphone, album, missing;
    };
    // The last field is true as soon as one of the three answers is false; each answer is refused
    // once on its own.
    const Case cases[] = {{true, true, true, false},
                          {false, true, true, true},
                          {true, false, true, true},
                          {true, true, false, true}};
    for (const Case& c : cases) {
        requester->editorCameraPermission = c.camera;
        requester->editorMicrophonePermission = c.microphone;
        requester->editorGalleyPermission = c.album;
        log.Clear();
        // One frame is enough because no dialog is waited for on this platform.
        EXPECT_EQ(Check(1), c.missing);
        EXPECT_TRUE(log.Contains(std::string("相機權限: ") + (c.camera ? "True" : "False")));
        EXPECT_TRUE(log.Contains(std::string("麥克風權權限: ") + (c.microphone ? "True" : "False")));
        EXPECT_TRUE(log.Contains(std::string("相簿權限: ") + (c.album ? "True" : "False")));
        EXPECT_TRUE(log.Contains("相機: Back Camera"));
        EXPECT_TRUE(log.Contains("麥克風: Built-in Microphone"));
    }
    // The device's own answers play no part there.
    EXPECT_EQ(backend->PermissionRequests(Permissions::Camera), 0);
}

TEST_F(PermissionRequesterTest, CheckOrderIsCameraMicrophoneAlbum) {
    Check(1);
    std::vector<std::string> checks;
    for (const auto& line : log.Lines()) {
        // Whole lines are compared, so the result lines, which contain the same words followed by
        // a colon and the answer, are not picked up.
        if (line == "檢查相機權限" || line == "檢查麥克風權限" || line == "檢查相簿權限")
            checks.push_back(line);
    }
    EXPECT_EQ(checks, (std::vector<std::string>{"檢查相機權限", "檢查麥克風權限", "檢查相簿權限"}));
}

TEST_F(PermissionRequesterTest, AndroidAsksForWhatIsMissingOnly) {
    Application::SetPlatform(RuntimePlatform::Android);
    // Only the camera is taken away. The backend's user agrees unless told otherwise, so after one
    // request nothing is missing and the check publishes false.
    backend->SetPermission(Permissions::Camera, false);
    EXPECT_EQ(Check(), false);
    EXPECT_EQ(backend->PermissionRequests(Permissions::Camera), 1);
    EXPECT_EQ(backend->PermissionRequests(Permissions::Microphone), 0);
    EXPECT_TRUE(log.Contains("相機: Back Camera"));

    // The camera stays granted from the first check, so the refused microphone alone makes this
    // one publish true.
    backend->SetPermission(Permissions::Microphone, false);
    backend->SetUserAnswer(false);
    log.Clear();
    EXPECT_EQ(Check(), true);
    EXPECT_EQ(backend->PermissionRequests(Permissions::Microphone), 1);
    EXPECT_FALSE(log.Contains("麥克風: Built-in Microphone")) << "a denied microphone lists no devices";
}

TEST_F(PermissionRequesterTest, GalleryAsksOnlyWhenTheStateSaysShouldAsk) {
    Application::SetPlatform(RuntimePlatform::Android);
    struct Case {
        GalleryPermissionState state;
        bool userGrants;
        int requests;
        bool granted;
    };
    // In the Denied row the user would agree, yet no request is made and the result stays false;
    // only ShouldAsk leads to a question.
    const Case cases[] = {
        {GalleryPermissionState::ShouldAsk, true, 1, true},
        {GalleryPermissionState::ShouldAsk, false, 1, false},
        {GalleryPermissionState::Denied, true, 0, false},
        {GalleryPermissionState::Granted, true, 0, true},
    };
    for (const Case& c : cases) {
        // A new backend for each case starts its request count at zero.
        auto fresh = std::make_shared<HeadlessPermissionBackend>();
        Permissions::SetBackend(fresh);
        fresh->SetGalleryState(c.state);
        fresh->SetUserAnswer(c.userGrants);
        // The gallery answer comes back from the call itself, with no task and no frames to step.
        EXPECT_EQ(requester->RequestGalleryPermission(), c.granted) << ToString(c.state);
        EXPECT_EQ(fresh->GalleryRequests(), c.requests) << ToString(c.state);
    }
}

TEST_F(PermissionRequesterTest, WaitEndsOneFrameAfterTheFocusComesBackOrAfterHalfASecond) {
    Application::SetPlatform(RuntimePlatform::Android);
    struct Case {
        const char* label;
        bool dialogTakesFocus;
        int minFrames, maxFrames;
    };
    // At 60 frames a second half a second is 30 frames (31 without rounding in the sums); the
    // focus comes back with the answer at the start of the first frame.
    const Case cases[] = {{"dialog keeps the focus", false, 30, 31}, {"dialog takes the focus", true, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto fresh = std::make_shared<HeadlessPermissionBackend>();
        Permissions::SetBackend(fresh);
        fresh->SetPermission(Permissions::Camera, false);
        fresh->SetDialogTakesFocus(c.dialogTakesFocus);
        auto task = requester->RequestCameraPermission();
        // The flag is up as soon as the call returns, before any frame has run, and must be down
        // again once the task is done.
        EXPECT_TRUE(requester->IsRequesting());
        int frames = 0;
        // The bound turns a wait that never ends into a failed test instead of a hang.
        while (!task.IsCompleted() && frames < 100) {
            Frames(1);
            ++frames;
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        // The permission is granted in both cases; whether the dialog takes the focus changes only
        // how long the wait lasts.
        EXPECT_TRUE(task.Result());
        EXPECT_FALSE(requester->IsRequesting());
    }
}

TEST_F(PermissionRequesterTest, IosWaitsForTheAuthorisationRequest) {
    Application::SetPlatform(RuntimePlatform::IPhone);
    // iOS asks through the authorisation calls, which the backend counts apart from the Android
    // permission requests. The camera is not taken away, so WebCam must stay at zero requests.
    backend->SetAuthorization(UserAuthorization::Microphone, false);
    backend->SetGalleryState(GalleryPermissionState::Granted);
    EXPECT_EQ(Check(), false);
    EXPECT_EQ(backend->AuthorizationRequests(UserAuthorization::Microphone), 1);
    EXPECT_EQ(backend->AuthorizationRequests(UserAuthorization::WebCam), 0);
}

TEST_F(PermissionRequesterTest, SettingsPageThatCannotOpenIsLoggedAsAnError) {
    requester->OpenSettings();
    EXPECT_EQ(backend->SettingsOpened(), 1);
    backend->SetCanOpenSettings(false);
    requester->OpenSettings();
    // The counter holds pages that really opened, so the failed attempt leaves it at one.
    EXPECT_EQ(backend->SettingsOpened(), 1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "無法開啟設定畫面"));
    EXPECT_EQ(log.Count("開啟設定畫面"), 3u);  // twice the start line, once inside the error line
}

TEST_F(PermissionRequesterTest, RequesterDestroyedDuringADialogEndsQuietly) {
    Application::SetPlatform(RuntimePlatform::Android);
    backend->SetPermission(Permissions::Camera, false);
    auto task = requester->CheckAllPermissions();
    // Two frames leave the check in the middle of the camera request when its object is destroyed.
    Frames(2);
    platform::engine::Object::Destroy(requester->GameObject());
    // Sixty frames are a full second, twice the longest wait, so a check that had gone on would
    // have logged or published by now.
    Frames(60);
    EXPECT_TRUE(published.empty());
    // The colon matters: the line that announces the camera check has none and may well be in the
    // log.
    EXPECT_FALSE(log.Contains("相機權限: "));
}

}  // namespace
