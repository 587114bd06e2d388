#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/async/OperationCanceledException.h"
#include "platform/async/detail/Frame.h"
#include "platform/async/detail/TaskState.h"

namespace platform::async {

template <class T = void>
class Task;

namespace detail {

// Reports the error of a task nobody awaits.
void ReportForgotten(const TaskStateBase& state);

// At the end of a task coroutine: the frame goes first, then the waiters are woken, so a waiter
// that resumes inline never sees a half-finished frame.
struct TaskFinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) const noexcept {
        auto state = handle.promise().State();
        auto ref = handle.promise().Ref();
        DestroyFrame(*ref);
        state->Finish();
    }
    void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseBase : public PromiseBase {
public:
    TaskPromiseBase() : state_(std::make_shared<TaskState<T>>()) {}
    // A frame destroyed before it set an outcome abandons its task (no-op once done).
    ~TaskPromiseBase() override { state_->Abandon(); }

    std::suspend_never initial_suspend() const noexcept { return {}; }
    TaskFinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept {
        if (state_->TryClaim()) state_->StoreError(std::current_exception());
    }
    const std::shared_ptr<TaskState<T>>& State() const { return state_; }

protected:
    std::shared_ptr<TaskState<T>> state_;
};

template <class T>
class TaskPromise : public TaskPromiseBase<T> {
public:
    Task<T> get_return_object();
    void return_value(T value) {
        if (this->state_->TryClaim()) this->state_->StoreValue(std::move(value));
    }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    Task<void> get_return_object();
    void return_void() {
        if (state_->TryClaim()) state_->StoreValue();
    }
};

template <class T>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}

    bool await_ready() const noexcept { return !state_ || state_->IsDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) const {
        // Held here as well: an abandoned task destroys this frame, and this awaiter with it, at once.
        auto state = state_;
        state->AddContinuation(Continuation(handle.promise().Ref()));
    }
    T await_resume() const {
        if (!state_) throw std::logic_error("awaiting an empty task");
        if constexpr (std::is_void_v<T>) {
            state_->Value();
        } else if constexpr (std::is_copy_constructible_v<T>) {
            // The last handle may give its value away; every other awaiter gets a copy.
            if (state_.use_count() == 1) return state_->TakeValue();
            return state_->Value();
        } else {
            return state_->TakeValue();
        }
    }

private:
    std::shared_ptr<TaskState<T>> state_;
};

}  // namespace detail

// An asynchronous operation on the main loop that ends with a value (or nothing, for
// Task<void>) or an error. A task coroutine starts at once and runs until its first wait, like
// an async method; it then goes on whether or not anyone holds the task. A task can be awaited
// any number of times, also after it has ended (the awaiter then goes on at once); awaiters are
// resumed inline, in the order they started waiting, when the outcome is set. A task whose
// producer goes away without an outcome (a dropped completion source, a destroyed frame) never
// completes: its awaiters are destroyed, not resumed. Main thread only.
//
// g++ 12 destroys an aggregate temporary (a lambda with captures, a struct built with braces)
// twice when it lives in an expression that contains co_await, as in
// `co_await RunOnThreadPool([bytes] { ... })`. Build such a value in a named local first.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using ValueType = T;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    template <class U = T>
    requires(!std::is_void_v<U>) static Task FromResult(std::type_identity_t<U> value) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TryClaim();
        state->StoreValue(std::move(value));
        return Task(std::move(state));
    }
    static Task Completed() requires std::is_void_v<T> {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TryClaim();
        state->StoreValue();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TryClaim();
        state->StoreError(std::move(error));
        return Task(std::move(state));
    }
    static Task FromCanceled() {
        return FromException(std::make_exception_ptr(OperationCanceledException()));
    }

    bool IsValid() const { return static_cast<bool>(state_); }
    TaskStatus Status() const { return state_ ? state_->Status() : TaskStatus::Pending; }
    // Ended in any way: with a value, an error or a cancellation.
    bool IsCompleted() const { return state_ && state_->IsDone(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    std::exception_ptr Error() const { return state_ ? state_->Error() : std::exception_ptr(); }

    // The value of an ended task; rethrows its error; throws std::logic_error while pending.
    decltype(auto) Result() const {
        if (!state_) throw std::logic_error("an empty task has no result");
        return state_->Value();
    }

    // Fire and forget: an error (not a cancellation) is logged once the task ends.
    void Forget() const {
        if (!state_) return;
        const detail::TaskStateBase* raw = state_.get();  // the callback only runs while the state finishes
        state_->AddContinuation(
            detail::Continuation(std::function<void()>([raw] { detail::ReportForgotten(*raw); })));
    }

    // Runs `callback` once the task ends (at once if it has); never if the task is abandoned.
    void OnCompleted(std::function<void()> callback) const {
        if (state_) state_->AddContinuation(detail::Continuation(std::move(callback)));
    }

    detail::TaskAwaiter<T> operator co_await() const& noexcept { return detail::TaskAwaiter<T>(state_); }
    detail::TaskAwaiter<T> operator co_await() && noexcept {
        return detail::TaskAwaiter<T>(std::move(state_));
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
    this->Bind(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<T>(this->state_);
}

inline Task<void> detail::TaskPromise<void>::get_return_object() {
    Bind(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<void>(state_);
}

inline Task<void> CompletedTask() {
    return Task<void>::Completed();
}

template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    return Task<std::decay_t<T>>::FromResult(std::forward<T>(value));
}

}  // namespace platform::async
