#pragma once

#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/services/PermissionBackend.h"

namespace platform::services {

// Runtime permissions of the operating system, through the installed back end (a fresh
// HeadlessPermissionBackend until one is set, and again after a frame-loop reset).
class Permissions {
  public:
    static constexpr const char* Camera = "android.permission.CAMERA";
    static constexpr const char* Microphone = "android.permission.RECORD_AUDIO";

    static PermissionBackend& Backend();
    // Null installs a fresh headless back end.
    static void SetBackend(std::shared_ptr<PermissionBackend> backend);

    // Android.
    static bool HasUserAuthorizedPermission(const std::string& permission);
    static void RequestUserPermission(const std::string& permission);
    // iOS: the task ends once the system's request has completed.
    static bool HasUserAuthorization(UserAuthorization mode);
    static async::Task<void> RequestUserAuthorization(UserAuthorization mode);
};

}  // namespace platform::services
