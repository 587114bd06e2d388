#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/TimeKind.h"
#include "platform/async/TimeoutException.h"
#include "platform/async/detail/Scheduler.h"

namespace platform::async {

namespace detail {

template <class T>
void Forward(const Task<T>& from, const TaskCompletionSource<T>& to) {
    if (!from.IsCompletedSuccessfully()) {
        to.TrySetException(from.Error());
    } else if constexpr (std::is_void_v<T>) {
        to.TrySetResult();
    } else {
        to.TrySetResult(from.Result());
    }
}

template <class T>
Task<T> WithTimeout(Task<T> task, double seconds, TimeKind kind,
                    std::optional<CancellationTokenSource> onTimeout) {
    if (!task.IsValid() || task.IsCompleted()) return task;
    TaskCompletionSource<T> source;
    task.OnCompleted([source, task] { Forward(task, source); });
    const double start = ClockNow(kind);
    Scheduler::Get().Add(
        engine::Phase::Continuations, Scheduler::FirstFrame(engine::Phase::Continuations), {},
        [source, start, seconds, kind, onTimeout] {
            if (source.Task().IsCompleted()) return true;
            if (!HasElapsed(kind, start, seconds)) return false;
            // The timeout is the outcome before the abort can report anything else.
            if (source.TrySetException(std::make_exception_ptr(TimeoutException())) && onTimeout) {
                onTimeout->Cancel();
            }
            return true;
        });
    return source.Task();
}

}  // namespace detail

// The task's own outcome if it ends within `seconds` of frame time (counted from this call, checked
// in each frame's Continuations phase), else a TimeoutException. The task itself is not stopped.
template <class T>
Task<T> Timeout(Task<T> task, double seconds, TimeKind kind = TimeKind::Scaled) {
    return detail::WithTimeout(std::move(task), seconds, kind, std::nullopt);
}

// As above, and `cancelOnTimeout` is cancelled when the time runs out, so the work can be aborted.
template <class T>
Task<T> Timeout(Task<T> task, double seconds, const CancellationTokenSource& cancelOnTimeout,
                TimeKind kind = TimeKind::Scaled) {
    return detail::WithTimeout(std::move(task), seconds, kind, cancelOnTimeout);
}

}  // namespace platform::async
