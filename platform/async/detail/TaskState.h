#pragma once

#include <atomic>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/detail/Frame.h"

namespace platform::async {

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

namespace detail {

// The outcome of one task, shared by every handle to it and by its producer (the coroutine or
// the completion source). Awaiters wait in `continuations_`; they are resumed when the outcome
// is set, or destroyed if the producer goes away without setting one (abandoned).
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase() = default;

    TaskStatus Status() const { return status_; }
    bool IsDone() const { return status_ != TaskStatus::Pending; }
    bool IsAbandoned() const { return abandoned_; }
    const std::exception_ptr& Error() const { return error_; }

    // The first caller wins the right to set the outcome; safe from any thread.
    bool TryClaim() { return !claimed_.exchange(true); }
    bool IsClaimed() const { return claimed_.load(); }

    // Record the outcome (after a successful claim); Finish then wakes the waiters.
    void StoreError(std::exception_ptr error);
    void MarkSucceeded() { status_ = TaskStatus::Succeeded; }
    void Finish();
    void Abandon();

    // Runs `c` once the outcome is set: at once if it already is, never if the task is abandoned.
    void AddContinuation(Continuation c);

    void RethrowIfFailed() const {
        if (error_) std::rethrow_exception(error_);
    }
    void ThrowIfPending() const;

private:
    TaskStatus status_ = TaskStatus::Pending;
    bool abandoned_ = false;
    std::exception_ptr error_;
    std::vector<Continuation> continuations_;
    std::atomic<bool> claimed_{false};
};

template <class T>
class TaskState : public TaskStateBase {
public:
    template <class U>
    void StoreValue(U&& value) {
        value_.emplace(std::forward<U>(value));
        MarkSucceeded();
    }
    const T& Value() const {
        ThrowIfPending();
        RethrowIfFailed();
        return *value_;
    }
    // For a sole owner, or for values that cannot be copied: moves the value out.
    T TakeValue() {
        ThrowIfPending();
        RethrowIfFailed();
        return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    void StoreValue() { MarkSucceeded(); }
    void Value() const {
        ThrowIfPending();
        RethrowIfFailed();
    }
    void TakeValue() { Value(); }
};

bool IsCancellation(const std::exception_ptr& error);

}  // namespace detail
}  // namespace platform::async
