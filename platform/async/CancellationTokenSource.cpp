/*
 * Cancellation lives in one state shared by a source, its copies and the tokens made from it.
 * Linked sources register callbacks with their parent tokens, while delayed cancels poll a frame
 * clock from the scheduler. Both reach the state through weak pointers, so neither keeps a dropped
 * source alive.
 */
#include "platform/async/CancellationTokenSource.h"

#include "platform/async/detail/Scheduler.h"

namespace platform::async {

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}

CancellationTokenSource CancellationTokenSource::CreateLinked(const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource linked;
    std::weak_ptr<detail::CancelState> weak = linked.state_;
    for (const auto& token : tokens) {
        if (token.IsCancellationRequested()) {
            linked.Cancel();
            break;
        }
        // The parent only holds a weak reference, and the link goes with the linked source.
        linked.state_->links.push_back(token.Register([weak] { detail::CancelState::Cancel(weak.lock()); }));
    }
    return linked;
}

void CancellationTokenSource::Cancel() const {
    detail::CancelState::Cancel(state_);
}

void CancellationTokenSource::CancelAfter(double seconds, TimeKind kind) const {
    if (state_->canceled) return;
    if (seconds <= 0) {
        Cancel();
        return;
    }
    std::weak_ptr<detail::CancelState> weak = state_;
    const double start = detail::ClockNow(kind);
    auto& scheduler = detail::Scheduler::Get();
    scheduler.Add(engine::Phase::Continuations, detail::Scheduler::FirstFrame(engine::Phase::Continuations),
                  {}, [weak, start, seconds, kind] {
                      // A failed lock means nothing holds the state any more; returning true then
                      // ends the polling.
                      auto state = weak.lock();
                      if (!state || state->canceled) return true;
                      // With start 10 and seconds 2, this stays false until the clock reads 12,
                      // less the 1e-9 tolerance.
                      if (!detail::HasElapsed(kind, start, seconds)) return false;
                      detail::CancelState::Cancel(state);
                      return true;
                  });
}

}  // namespace platform::async
