/*
 * Checks Permissions, GalleryPermission and CameraDevices, with a HeadlessPermissionBackend
 * playing both the system and the user. The fixture installs a back end and keeps a pointer to it,
 * so a test can set a state and the user's answer, make the request through the static calls and
 * read the outcome. Permission and authorisation requests are answered in the next frame, whereas
 * a gallery request returns its answer directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/services/CameraDevices.h"
#include "platform/services/GalleryPermission.h"
#include "platform/services/HeadlessPermissionBackend.h"
#include "platform/services/Permissions.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Application;
using platform::services::CameraDevices;
using platform::services::GalleryPermission;
using platform::services::GalleryPermissionState;
using platform::services::HeadlessPermissionBackend;
using platform::services::Permissions;
using platform::services::UserAuthorization;

class PermissionsTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        backend = std::make_shared<HeadlessPermissionBackend>();
        Permissions::SetBackend(backend);
    }
    std::shared_ptr<HeadlessPermissionBackend> backend;
};

TEST_F(PermissionsTest, EverythingIsGrantedUntilToldOtherwise) {
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(Permissions::Camera));
    EXPECT_TRUE(Permissions::HasUserAuthorization(UserAuthorization::Microphone));
    EXPECT_EQ(GalleryPermission::Check(), GalleryPermissionState::Granted);
    EXPECT_TRUE(GalleryPermission::CanOpenSettings());
}

TEST_F(PermissionsTest, AndroidDialogAnswersNextFrameAndGivesTheFocusBack) {
    backend->SetPermission(Permissions::Camera, false);
    backend->SetDialogTakesFocus(true);
    std::vector<bool> focus;
    Application::AddFocusListener([&](bool has) { focus.push_back(has); });

    // The dialog takes the focus within this call, but the grant waits for the next frame. The
    // listener therefore sees false first and then true.
    Permissions::RequestUserPermission(Permissions::Camera);
    EXPECT_FALSE(Application::HasFocus());
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(Permissions::Camera));
    Frames(1);
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(Permissions::Camera));
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    // Requests are counted per permission, so asking for the camera leaves the microphone at 0.
    EXPECT_EQ(backend->PermissionRequests(Permissions::Camera), 1);
    EXPECT_EQ(backend->PermissionRequests(Permissions::Microphone), 0);
}

TEST_F(PermissionsTest, UserCanRefuseAndTheAnswerSticks) {
    backend->SetPermission(Permissions::Microphone, false);
    backend->SetUserAnswer(false);
    Permissions::RequestUserPermission(Permissions::Microphone);
    // One frame more than the dialog needs, so that a grant arriving late would show up too.
    Frames(2);
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(Permissions::Microphone));
    EXPECT_TRUE(Application::HasFocus());  // this dialog left the focus alone
}

TEST_F(PermissionsTest, IosAuthorisationTaskEndsWithTheAnswer) {
    backend->SetAuthorization(UserAuthorization::WebCam, false);
    auto task = Permissions::RequestUserAuthorization(UserAuthorization::WebCam);
    EXPECT_FALSE(task.IsCompleted());
    Frames(1);
    // The task tells only that the dialog is over; whether access was granted is read separately
    // from HasUserAuthorization.
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(Permissions::HasUserAuthorization(UserAuthorization::WebCam));
    EXPECT_EQ(backend->AuthorizationRequests(UserAuthorization::WebCam), 1);
}

TEST_F(PermissionsTest, GalleryRequestAsksOnlyWhenTheStateSaysSo) {
    struct Case {
        GalleryPermissionState before;
        bool userGrants;
        GalleryPermissionState after;
    };
    // Only ShouldAsk lets the user's answer count. A willing user does not lift Denied, and an
    // unwilling one does not take away Granted.
    const Case cases[] = {
        {GalleryPermissionState::ShouldAsk, true, GalleryPermissionState::Granted},
        {GalleryPermissionState::ShouldAsk, false, GalleryPermissionState::Denied},
        {GalleryPermissionState::Denied, true, GalleryPermissionState::Denied},
        {GalleryPermissionState::Granted, false, GalleryPermissionState::Granted},
    };
    for (const Case& c : cases) {
        backend->SetGalleryState(c.before);
        backend->SetUserAnswer(c.userGrants);
        // No frame is stepped here: the new state is returned by the call and must agree with what
        // Check reports afterwards.
        EXPECT_EQ(GalleryPermission::Request(), c.after) << ToString(c.before);
        EXPECT_EQ(GalleryPermission::Check(), c.after) << ToString(c.before);
    }
}

TEST_F(PermissionsTest, ReplacedBackEndStillAnswersItsOpenDialog) {
    backend->SetAuthorization(UserAuthorization::Microphone, false);
    auto task = Permissions::RequestUserAuthorization(UserAuthorization::Microphone);
    // A weak pointer does not keep the back end alive, so it can show when the last owner lets go.
    std::weak_ptr<HeadlessPermissionBackend> old = backend;
    // The fixture's own share has to go as well, or expired() below could not become true.
    backend.reset();
    Permissions::SetBackend(nullptr);
    // The open dialog outlives the replacement: this frame completes the task, and after it
    // nothing holds the old back end any more.
    Frames(1);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(old.expired());
}

TEST_F(PermissionsTest, ResetInstallsAFreshBackEnd) {
    backend->SetPermission(Permissions::Camera, false);
    platform::engine::FrameLoop::Get().Reset();
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(Permissions::Camera));
    // The fixture still owns the old back end, so its address cannot have been reused and
    // differing pointers really mean a different object.
    EXPECT_NE(&Permissions::Backend(), backend.get());
}

TEST_F(PermissionsTest, SettingsPageRunsItsActionAndIsCounted) {
    backend->SetPermission(Permissions::Camera, false);
    // Acts as a user who switches the permission on in the settings. It runs inside OpenSettings,
    // since the checks below follow without a frame in between.
    backend->SetOnOpenSettings([this] { backend->SetPermission(Permissions::Camera, true); });
    GalleryPermission::OpenSettings();
    EXPECT_EQ(backend->SettingsOpened(), 1);
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(Permissions::Camera));
}

TEST_F(PermissionsTest, CameraListCanBeSetAndCleared) {
    CameraDevices::SetNames(std::vector<std::string>{"Front", "Back"});
    EXPECT_EQ(CameraDevices::Names(), (std::vector<std::string>{"Front", "Back"}));
    // The reset drops the names set above, and the list then holds the machine's own video
    // devices. On a machine without one the loop has nothing to check and the test passes.
    platform::engine::FrameLoop::Get().Reset();
    for (const std::string& name : CameraDevices::Names())
        EXPECT_TRUE(name.starts_with("/dev/video")) << name;
}

}  // namespace
