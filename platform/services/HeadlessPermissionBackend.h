#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/services/PermissionBackend.h"

namespace platform::services {

// The permission back end without an operating system behind it: every answer is a setting, so
// tests and the desktop build can play the user. Everything is granted until told otherwise.
// A system dialog is answered at the start of the next frame with the "user's answer"; with
// SetDialogTakesFocus the app loses the focus while the dialog is up and gets it back with the
// answer, as on a phone. Hold it in a std::shared_ptr: pending answers check it still lives.
class HeadlessPermissionBackend : public PermissionBackend,
                                  public std::enable_shared_from_this<HeadlessPermissionBackend> {
  public:
    // --- the device's state
    void SetPermission(const std::string& permission, bool granted);
    void SetAuthorization(UserAuthorization mode, bool granted);
    void SetGalleryState(GalleryPermissionState state) { gallery_ = state; }
    // What the user answers in the next system dialogs (all of them).
    void SetUserAnswer(bool grants) { userGrants_ = grants; }
    void SetDialogTakesFocus(bool takesFocus) { dialogTakesFocus_ = takesFocus; }
    void SetCanOpenSettings(bool can) { canOpenSettings_ = can; }
    // Runs when the settings page is opened (a test can change answers there).
    void SetOnOpenSettings(std::function<void()> action) { onOpenSettings_ = std::move(action); }

    // --- what the app asked
    int PermissionRequests(const std::string& permission) const;
    int AuthorizationRequests(UserAuthorization mode) const;
    int GalleryRequests() const { return galleryRequests_; }
    int SettingsOpened() const { return settingsOpened_; }

    // --- PermissionBackend
    bool HasUserAuthorizedPermission(const std::string& permission) override;
    void RequestUserPermission(const std::string& permission) override;
    bool HasUserAuthorization(UserAuthorization mode) override;
    void RequestUserAuthorization(UserAuthorization mode, std::function<void()> done) override;
    GalleryPermissionState CheckGalleryPermission() override { return gallery_; }
    GalleryPermissionState RequestGalleryPermission() override;
    bool CanOpenSettings() override { return canOpenSettings_; }
    void OpenSettings() override;

  private:
    // Answers a dialog at the start of the next frame.
    void AnswerLater(std::function<void()> answer);

    std::set<std::string> denied_;
    std::set<UserAuthorization> deniedAuthorizations_;
    GalleryPermissionState gallery_ = GalleryPermissionState::Granted;
    bool userGrants_ = true;
    bool dialogTakesFocus_ = false;
    bool canOpenSettings_ = true;
    std::function<void()> onOpenSettings_;
    std::map<std::string, int> permissionRequests_;
    std::map<UserAuthorization, int> authorizationRequests_;
    int galleryRequests_ = 0;
    int settingsOpened_ = 0;
};

}  // namespace platform::services
