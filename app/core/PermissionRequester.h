#pragma once

#include <string>

#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/engine/Behaviour.h"
#include "platform/rx/Observable.h"
#include "platform/services/PermissionBackend.h"

namespace zorp::Project {

// Makes sure the app may use the camera, the microphone and the photo album: checks each in
// turn, asks the system for the missing ones, and publishes whether one is still missing. On
// platforms other than Android and iOS the three answers are the fields below.
class PermissionRequester : public platform::engine::Behaviour {
  public:
    bool editorCameraPermission = true;
    bool editorMicrophonePermission = true;
    bool editorGalleyPermission = true;

    // After every CheckAllPermissions: true when one of the three is missing, false when all are granted.
    platform::rx::Observable<bool> OnHasAllPermissions() const { return _hasAllPermissions.AsObservable(); }

    platform::async::Task<void> CheckAllPermissions();
    platform::async::Task<bool> RequestCameraPermission();
    platform::async::Task<bool> RequestMicrophonePermission();
    bool RequestGalleryPermission();

    // Ask the system and wait: one frame after the app gets its focus back from the dialog, or
    // once just over 0.5 s of frames have passed, whichever comes first.
    platform::async::Routine RequestUserPermission(std::string permission);
    platform::async::Routine RequestUserAuthorization(platform::services::UserAuthorization mode);

    void OpenSettings();
    void ShowCameras();
    void ShowMicrophones();
    void Quit();

    bool IsRequesting() const { return _isRequesting; }

    static constexpr float kRequestWaitSeconds = 0.5f;

  protected:
    void OnApplicationFocus(bool hasFocus) override;

  private:
    platform::async::Routine WaitForAnswer();
    platform::async::Routine EndRequestOnFocus();

    platform::rx::Subject<bool> _hasAllPermissions;
    bool _isRequesting = false;
};

}  // namespace zorp::Project
