/*
 * Checks camera, microphone and album permission one after another and publishes whether one is
 * missing. For camera and microphone on a phone, a request sets _isRequesting and waits until the
 * focus handler or a time limit clears it, then the system is queried again, because the wait
 * itself carries no answer. The flag is shared by both kinds of request, so they have to run in
 * sequence, as CheckAllPermissions does. The album request returns its answer directly and needs
 * no wait.
 */
#include "app/core/PermissionRequester.h"

#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/media/Microphone.h"
#include "platform/services/CameraDevices.h"
#include "platform/services/GalleryPermission.h"
#include "platform/services/Permissions.h"

namespace zorp::Project {

using platform::engine::Application;
using platform::engine::Log;
using platform::engine::RuntimePlatform;
using platform::services::GalleryPermission;
using platform::services::GalleryPermissionState;
using platform::services::Permissions;
using platform::services::UserAuthorization;

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

// The coroutines below may outlive this component (its scene can go while the system dialog is
// up): each checks the component's token after every wait and touches nothing once it is gone.

platform::async::Task<void> PermissionRequester::CheckAllPermissions() {
    // Taken before the first wait, while the component surely exists; afterwards only this local
    // may be consulted until it confirms that the component is alive.
    const platform::engine::AliveToken alive = Token();
    const bool camera = co_await RequestCameraPermission();
    if (!alive) co_return;
    Log::Info(std::string("相機權限: ") + TrueFalse(camera));
    // A refused camera does not stop the sequence, so the user is asked for the other permissions
    // too.
    const bool microphone = co_await RequestMicrophonePermission();
    if (!alive) co_return;
    Log::Info(std::string("麥克風權權限: ") + TrueFalse(microphone));
    const bool album = RequestGalleryPermission();
    Log::Info(std::string("相簿權限: ") + TrueFalse(album));
    // Negated: camera and album granted but microphone refused publishes true, all three granted
    // publishes false.
    _hasAllPermissions.OnNext(!(camera && microphone && album));
}

platform::async::Task<bool> PermissionRequester::RequestCameraPermission() {
    const platform::engine::AliveToken alive = Token();
    Log::Info("檢查相機權限");
    bool granted = false;
    switch (Application::Platform()) {
        case RuntimePlatform::IPhone:
            // The system is asked only when the permission is missing, so a granted one costs no
            // wait.
            if (!Permissions::HasUserAuthorization(UserAuthorization::WebCam)) {
                co_await RequestUserAuthorization(UserAuthorization::WebCam);
                // This false means the component is gone, not that the user refused;
                // CheckAllPermissions tests its own token before using the result.
                if (!alive) co_return false;
            }
            // Queried afresh, since the wait also ends on a timeout. An answer given after this
            // point is not noticed until the next check.
            granted = Permissions::HasUserAuthorization(UserAuthorization::WebCam);
            if (granted) ShowCameras();
            break;
        case RuntimePlatform::Android:
            if (!Permissions::HasUserAuthorizedPermission(Permissions::Camera)) {
                co_await RequestUserPermission(Permissions::Camera);
                if (!alive) co_return false;
            }
            granted = Permissions::HasUserAuthorizedPermission(Permissions::Camera);
            if (granted) ShowCameras();
            break;
        // No dialog exists here, so the device names are logged whatever the field says and the
        // field is the answer.
        case RuntimePlatform::Other:
            ShowCameras();
            granted = editorCameraPermission;
            break;
    }
    co_return granted;
}

// Same steps as the camera request, with the microphone's permission and device list.
platform::async::Task<bool> PermissionRequester::RequestMicrophonePermission() {
    const platform::engine::AliveToken alive = Token();
    Log::Info("檢查麥克風權限");
    bool granted = false;
    switch (Application::Platform()) {
        case RuntimePlatform::IPhone:
            if (!Permissions::HasUserAuthorization(UserAuthorization::Microphone)) {
                co_await RequestUserAuthorization(UserAuthorization::Microphone);
                if (!alive) co_return false;
            }
            granted = Permissions::HasUserAuthorization(UserAuthorization::Microphone);
            if (granted) ShowMicrophones();
            break;
        case RuntimePlatform::Android:
            if (!Permissions::HasUserAuthorizedPermission(Permissions::Microphone)) {
                co_await RequestUserPermission(Permissions::Microphone);
                if (!alive) co_return false;
            }
            granted = Permissions::HasUserAuthorizedPermission(Permissions::Microphone);
            if (granted) ShowMicrophones();
            break;
        case RuntimePlatform::Other:
            ShowMicrophones();
            granted = editorMicrophonePermission;
            break;
    }
    co_return granted;
}

bool PermissionRequester::RequestGalleryPermission() {
    Log::Info("檢查相簿權限");
    if (!Application::IsMobilePlatform()) return editorGalleyPermission;
    GalleryPermissionState state = GalleryPermission::Check();
    Log::Info(ToString(state));
    // Only an undecided state leads to a request; a state that is already denied is reported as it
    // is, without a dialog. Request returns the new state at once, so this method is no coroutine.
    if (state == GalleryPermissionState::ShouldAsk) {
        state = GalleryPermission::Request();
        Log::Info(ToString(state));
    }
    return state == GalleryPermissionState::Granted;
}

platform::async::Routine PermissionRequester::RequestUserPermission(std::string permission) {
    // Set before the system call, so that a focus change caused by the dialog finds a request to
    // end.
    _isRequesting = true;
    Permissions::RequestUserPermission(permission);
    co_await WaitForAnswer();
}

platform::async::Routine PermissionRequester::RequestUserAuthorization(UserAuthorization mode) {
    const platform::engine::AliveToken alive = Token();
    _isRequesting = true;
    // This wait may already span the dialog. If the focus handler has cleared the flag by then,
    // WaitForAnswer returns without waiting a frame.
    co_await Permissions::RequestUserAuthorization(mode);
    if (!alive) co_return;
    co_await WaitForAnswer();
}

// Leaves the loop when the focus handler clears the flag or the summed frame times exceed the
// limit. With frames of 0.25 s, the sum 0.5 is not yet above 0.5, so the third frame ends it.
platform::async::Routine PermissionRequester::WaitForAnswer() {
    const platform::engine::AliveToken alive = Token();
    float elapsed = 0.0f;
    while (_isRequesting) {
        co_await platform::async::NextFrame();
        if (!alive) co_return;
        elapsed += platform::engine::Time::DeltaTime();
        if (elapsed > kRequestWaitSeconds) _isRequesting = false;
    }
}

// Runs on both gain and loss of focus. The argument is ignored because EndRequestOnFocus reads the
// actual focus a frame later, so a loss that lasts does not end the request.
void PermissionRequester::OnApplicationFocus(bool /*hasFocus*/) {
    platform::async::StartRoutine(*this, EndRequestOnFocus());
}

platform::async::Routine PermissionRequester::EndRequestOnFocus() {
    co_await platform::async::NextFrame();
    if (_isRequesting && Application::HasFocus()) _isRequesting = false;
}

void PermissionRequester::OpenSettings() {
    Log::Info("開啟設定畫面");
    // Checked first because the settings screen may not be available; then only an error is
    // logged.
    if (GalleryPermission::CanOpenSettings()) {
        GalleryPermission::OpenSettings();
    } else {
        Log::Error("無法開啟設定畫面");
    }
}

// Diagnostic only: the names go to the log and do not affect the permission result.
void PermissionRequester::ShowCameras() {
    for (const std::string& name : platform::services::CameraDevices::Names()) Log::Info("相機: " + name);
}

void PermissionRequester::ShowMicrophones() {
    for (const std::string& name : platform::media::Microphone::Devices()) Log::Info("麥克風: " + name);
}

void PermissionRequester::Quit() {
    Application::Quit();
}

}  // namespace zorp::Project
