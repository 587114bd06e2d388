/*
 * Passes each gallery permission call to the back end that Permissions holds at that moment.
 * Nothing is cached here, so a later call follows a changed back end or permission.
 */
#include "platform/services/GalleryPermission.h"

#include "platform/services/Permissions.h"

namespace platform::services {

GalleryPermissionState GalleryPermission::Check() {
    return Permissions::Backend().CheckGalleryPermission();
}

GalleryPermissionState GalleryPermission::Request() {
    return Permissions::Backend().RequestGalleryPermission();
}

bool GalleryPermission::CanOpenSettings() {
    return Permissions::Backend().CanOpenSettings();
}

void GalleryPermission::OpenSettings() {
    Permissions::Backend().OpenSettings();
}

}  // namespace platform::services
