#pragma once

#include "platform/services/PermissionBackend.h"

namespace platform::services {

// The photo gallery's permission state (read and write access) and the app's settings page,
// through the back end installed in Permissions.
class GalleryPermission {
  public:
    static GalleryPermissionState Check();
    // Shows the system dialog; the state afterwards.
    static GalleryPermissionState Request();
    static bool CanOpenSettings();
    static void OpenSettings();
};

}  // namespace platform::services
