/*
 * Records how a task ended and hands that outcome to its waiters. The producer stores a value or
 * an error and then calls Finish, which resumes the waiters in the order they were added; Abandon
 * drops them instead. AddContinuation follows the same state, so a late waiter runs at once, is
 * dropped, or is queued.
 */
#include "platform/async/detail/TaskState.h"

#include <stdexcept>

#include "platform/async/OperationCanceledException.h"
#include "platform/async/Task.h"
#include "platform/engine/Log.h"

namespace platform::async::detail {

bool IsCancellation(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void TaskStateBase::StoreError(std::exception_ptr error) {
    // A null error is replaced because RethrowIfFailed tests error_: without one, a failed task
    // would go on to read a missing value.
    if (!error) error = std::make_exception_ptr(std::logic_error("task failed without an error"));
    status_ = IsCancellation(error) ? TaskStatus::Canceled : TaskStatus::Faulted;
    error_ = std::move(error);
}

void TaskStateBase::Finish() {
    // Waiters may add further waiters (they run at once now) or drop the last handle to this
    // state; the caller keeps it alive, and the list is taken out first.
    auto waiting = std::move(continuations_);
    continuations_.clear();
    for (auto& c : waiting) c.Resume();
}

void TaskStateBase::Abandon() {
    if (IsDone() || abandoned_) return;
    // Set before the waiters are destroyed, so one added by their destructors is dropped too, not
    // queued.
    abandoned_ = true;
    auto waiting = std::move(continuations_);
    continuations_.clear();
    waiting.clear();
}

void TaskStateBase::AddContinuation(Continuation c) {
    if (IsDone()) {
        c.Resume();
    } else if (abandoned_) {
        // Going out of scope destroys a waiting frame, or releases a callback uncalled.
        Continuation dropped = std::move(c);
    } else {
        continuations_.push_back(std::move(c));
    }
}

void ReportForgotten(const TaskStateBase& state) {
    // Cancellation is not reported, only real failures.
    if (state.Status() == TaskStatus::Faulted) {
        engine::Log::Error("Unhandled task error: " + engine::DescribeException(state.Error()));
    }
}

void TaskStateBase::ThrowIfPending() const {
    if (!IsDone()) throw std::logic_error("the task has not completed yet");
}

}  // namespace platform::async::detail
