#pragma once

#include <functional>
#include <string>

namespace platform::services {

// What the iOS user authorisation is asked for.
enum class UserAuthorization { WebCam, Microphone };

// The photo album permission as the gallery reports it (the values are the gallery's own).
enum class GalleryPermissionState { Denied = 0, Granted = 1, ShouldAsk = 2 };
const char* ToString(GalleryPermissionState state);

// The operating system's side of runtime permissions: Android permissions by name, iOS
// authorisations, the photo album (read and write) and the app's page of the system settings.
// A phone build plugs in the real one; Permissions and GalleryPermission talk to it.
class PermissionBackend {
  public:
    virtual ~PermissionBackend() = default;

    virtual bool HasUserAuthorizedPermission(const std::string& permission) = 0;
    // Shows the system dialog; the answer shows in HasUserAuthorizedPermission later.
    virtual void RequestUserPermission(const std::string& permission) = 0;

    virtual bool HasUserAuthorization(UserAuthorization mode) = 0;
    // `done` runs on the main thread once the system's request has completed.
    virtual void RequestUserAuthorization(UserAuthorization mode, std::function<void()> done) = 0;

    virtual GalleryPermissionState CheckGalleryPermission() = 0;
    // Asks the user (the system dialog) and answers the state afterwards.
    virtual GalleryPermissionState RequestGalleryPermission() = 0;

    virtual bool CanOpenSettings() = 0;
    virtual void OpenSettings() = 0;
};

}  // namespace platform::services
