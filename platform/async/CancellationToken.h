#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rx/Disposable.h"

namespace platform::async {

namespace detail {

struct CancelState {
    bool canceled = false;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
    std::vector<rx::Disposable> links;  // registrations on the sources this one is linked to

    CancelState() = default;
    CancelState(const CancelState&) = delete;
    CancelState& operator=(const CancelState&) = delete;
    ~CancelState();

    // Sets the flag and runs the callbacks once, in registration order.
    static void Cancel(const std::shared_ptr<CancelState>& state);
};

}  // namespace detail

// Observes one CancellationTokenSource. A default token is never cancelled. Main thread only.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}

    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return state_ && state_->canceled; }
    bool CanBeCanceled() const { return static_cast<bool>(state_); }
    // Throws OperationCanceledException once cancelled.
    void ThrowIfCancellationRequested() const;

    // Runs `callback` when the source is cancelled (at once if it already is). Disposing the
    // registration before that removes the callback.
    rx::Disposable Register(std::function<void()> callback) const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace platform::async
