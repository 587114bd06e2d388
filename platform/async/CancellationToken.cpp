/*
 * Implements one-shot cancellation: tokens share a state, Register adds callbacks to it, and
 * Cancel sets its flag and runs them.
 */
#include "platform/async/CancellationToken.h"

#include <algorithm>

#include "platform/async/OperationCanceledException.h"
#include "platform/engine/FrameLoop.h"

namespace platform::async {

detail::CancelState::~CancelState() {
    for (auto& link : links) link.Dispose();
}

void detail::CancelState::Cancel(const std::shared_ptr<CancelState>& state) {
    if (!state || state->canceled) return;
    auto keep = state;  // a callback may drop the last other reference
    // Set before any callback runs, so a nested Cancel returns at once and a nested Register runs
    // its callback immediately.
    keep->canceled = true;
    // Moved out so callbacks can dispose registrations without disturbing the loop; one disposed
    // during the loop still runs.
    auto callbacks = std::move(keep->callbacks);
    keep->callbacks.clear();
    auto links = std::move(keep->links);
    keep->links.clear();
    for (auto& link : links) link.Dispose();
    for (auto& [id, callback] : callbacks) engine::RunLogged(callback, "Cancellation callback");
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

rx::Disposable CancellationToken::Register(std::function<void()> callback) const {
    if (!state_ || !callback) return rx::Disposable();
    if (state_->canceled) {
        engine::RunLogged(callback, "Cancellation callback");
        return rx::Disposable();
    }
    const std::uint64_t id = state_->nextId++;
    state_->callbacks.emplace_back(id, std::move(callback));
    // A weak pointer, so a kept registration doesn't keep the state alive.
    std::weak_ptr<detail::CancelState> weak = state_;
    return rx::Disposable([weak, id] {
        auto state = weak.lock();
        if (!state) return;
        // Removing id 2 from 1, 2, 3 leaves 1 and 3 in order.
        std::erase_if(state->callbacks, [id](const auto& entry) { return entry.first == id; });
    });
}

}  // namespace platform::async
