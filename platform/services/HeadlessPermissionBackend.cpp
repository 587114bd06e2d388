/*
 * Answers permission questions from in-memory settings and counts what was asked for. A permission
 * or authorization counts as granted unless it is in a denied set, so unknown names are granted.
 * The two dialog requests note the user's answer at once, then go through AnswerLater, which posts
 * the change to the frame loop. The gallery request settles its state within the call.
 */
#include "platform/services/HeadlessPermissionBackend.h"

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"

namespace platform::services {

const char* ToString(GalleryPermissionState state) {
    switch (state) {
        case GalleryPermissionState::Denied:
            return "Denied";
        case GalleryPermissionState::Granted:
            return "Granted";
        case GalleryPermissionState::ShouldAsk:
            return "ShouldAsk";
    }
    return "Unknown";
}

void HeadlessPermissionBackend::SetPermission(const std::string& permission, bool granted) {
    if (granted) {
        denied_.erase(permission);
    } else {
        denied_.insert(permission);
    }
}

void HeadlessPermissionBackend::SetAuthorization(UserAuthorization mode, bool granted) {
    if (granted) {
        deniedAuthorizations_.erase(mode);
    } else {
        deniedAuthorizations_.insert(mode);
    }
}

int HeadlessPermissionBackend::PermissionRequests(const std::string& permission) const {
    // Looking up with find instead of operator[] keeps this const and adds no entry: a name never
    // requested gives 0.
    auto it = permissionRequests_.find(permission);
    return it == permissionRequests_.end() ? 0 : it->second;
}

int HeadlessPermissionBackend::AuthorizationRequests(UserAuthorization mode) const {
    auto it = authorizationRequests_.find(mode);
    return it == authorizationRequests_.end() ? 0 : it->second;
}

bool HeadlessPermissionBackend::HasUserAuthorizedPermission(const std::string& permission) {
    return !denied_.contains(permission);
}

bool HeadlessPermissionBackend::HasUserAuthorization(UserAuthorization mode) {
    return !deniedAuthorizations_.contains(mode);
}

void HeadlessPermissionBackend::AnswerLater(std::function<void()> answer) {
    // Read once, so that losing and regaining the focus stay paired even if the setting changes
    // while the answer is pending.
    const bool takesFocus = dialogTakesFocus_;
    if (takesFocus) engine::Application::SetFocus(false);
    const std::uint64_t generation = engine::FrameLoop::Get().Generation();
    engine::FrameLoop::Get().Post([answer = std::move(answer), takesFocus, generation] {
        // A frame-loop reset in between makes the generations differ, and the stale answer is
        // dropped whole: no state change, no `done`, no focus change.
        if (generation != engine::FrameLoop::Get().Generation()) return;
        // The answer lands before the focus returns, so code that checks permissions on regaining
        // focus sees the new state.
        answer();
        if (takesFocus) engine::Application::SetFocus(true);
    });
}

void HeadlessPermissionBackend::RequestUserPermission(const std::string& permission) {
    ++permissionRequests_[permission];
    // Copied now: a later SetUserAnswer does not alter a dialog already up.
    const bool grants = userGrants_;
    AnswerLater([self = weak_from_this(), permission, grants] {
        if (auto backend = self.lock()) backend->SetPermission(permission, grants);
    });
}

void HeadlessPermissionBackend::RequestUserAuthorization(UserAuthorization mode, std::function<void()> done) {
    ++authorizationRequests_[mode];
    const bool grants = userGrants_;
    AnswerLater([self = weak_from_this(), mode, grants, done = std::move(done)] {
        if (auto backend = self.lock()) backend->SetAuthorization(mode, grants);
        // Runs even if the back end is gone, and after the new state is stored, so the callback
        // can query it.
        if (done) done();
    });
}

GalleryPermissionState HeadlessPermissionBackend::RequestGalleryPermission() {
    ++galleryRequests_;
    // Only ShouldAsk can change here. Once Denied, the state stays Denied even when the user's
    // answer is to grant, though the request is still counted.
    if (gallery_ == GalleryPermissionState::ShouldAsk) {
        gallery_ = userGrants_ ? GalleryPermissionState::Granted : GalleryPermissionState::Denied;
    }
    return gallery_;
}

void HeadlessPermissionBackend::OpenSettings() {
    ++settingsOpened_;
    if (onOpenSettings_) onOpenSettings_();
}

}  // namespace platform::services
