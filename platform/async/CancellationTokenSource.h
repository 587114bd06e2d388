#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/async/CancellationToken.h"
#include "platform/async/TimeKind.h"

namespace platform::async {

// Signals cancellation to its tokens. Copies share one source. Main thread only.
class CancellationTokenSource {
public:
    CancellationTokenSource();

    // A source that is cancelled as soon as any of `tokens` is (at once if one already is).
    static CancellationTokenSource CreateLinked(const std::vector<CancellationToken>& tokens);
    static CancellationTokenSource CreateLinked(std::initializer_list<CancellationToken> tokens) {
        return CreateLinked(std::vector<CancellationToken>(tokens));
    }

    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->canceled; }

    // Cancels now: the token's callbacks run inline, in registration order; later calls do nothing.
    void Cancel() const;
    // Cancels once `seconds` of frame time have passed (checked in each frame's Continuations phase).
    void CancelAfter(double seconds, TimeKind kind = TimeKind::Scaled) const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace platform::async
