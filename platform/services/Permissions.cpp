/*
 * Forwards static permission calls to one process-wide back end held in a shared pointer. The
 * pointer is created on first use with a headless back end, can be swapped through SetBackend, and
 * is never null. The authorization request alone adds something: it turns the back end's callback
 * into a task.
 */
#include "platform/services/Permissions.h"

#include "platform/async/TaskCompletionSource.h"
#include "platform/engine/FrameLoop.h"
#include "platform/services/HeadlessPermissionBackend.h"

namespace platform::services {
namespace {

std::shared_ptr<PermissionBackend>& Installed() {
    // The pointer object is never deleted, so the reset hook can keep using its raw address; a
    // reset replaces only what it points to.
    static std::shared_ptr<PermissionBackend>* backend = [] {
        auto* created = new std::shared_ptr<PermissionBackend>(std::make_shared<HeadlessPermissionBackend>());
        engine::FrameLoop::Get().OnReset(
            [created] { *created = std::make_shared<HeadlessPermissionBackend>(); });
        return created;
    }();
    return *backend;
}

}  // namespace

PermissionBackend& Permissions::Backend() {
    return *Installed();
}

void Permissions::SetBackend(std::shared_ptr<PermissionBackend> backend) {
    Installed() = backend ? std::move(backend) : std::make_shared<HeadlessPermissionBackend>();
}

bool Permissions::HasUserAuthorizedPermission(const std::string& permission) {
    return Backend().HasUserAuthorizedPermission(permission);
}

void Permissions::RequestUserPermission(const std::string& permission) {
    Backend().RequestUserPermission(permission);
}

bool Permissions::HasUserAuthorization(UserAuthorization mode) {
    return Backend().HasUserAuthorization(mode);
}

async::Task<void> Permissions::RequestUserAuthorization(UserAuthorization mode) {
    async::TaskCompletionSource<void> done;
    // Keep the back end alive while its dialog is up, even if another one is installed meanwhile.
    std::shared_ptr<PermissionBackend> backend = Installed();
    // `done` is copied into the callback, so it outlives this function and completes the task
    // already returned. TrySetResult tolerates a repeated callback.
    backend->RequestUserAuthorization(mode, [done, backend] { done.TrySetResult(); });
    return done.Task();
}

}  // namespace platform::services
