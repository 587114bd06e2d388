#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <tuple>
#include <utility>

#include "platform/async/CancellationToken.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/async/Task.h"
#include "platform/async/TimeKind.h"
#include "platform/async/detail/Scheduler.h"

// Waits resumed by the frame loop, for task coroutines and routines alike. Each call returns a
// description of the wait; the wait itself starts when it is awaited, so one description can be
// kept and awaited again (each await counts afresh). AsTask(), or converting to Task<void>,
// starts it at once as a task, for WhenAll and WhenAny. Awaiting with a cancelled token throws
// OperationCanceledException (at once, or in the first check after the cancellation).

namespace platform::async {

namespace detail {

template <class A>
Task<void> AwaitAsTask(A awaitable) {
    co_await awaitable;
}

// Suspends the frame with the scheduler; the derived wait says when it is over.
template <class Derived>
class PolledAwaiter {
public:
    explicit PolledAwaiter(CancellationToken token) : token_(std::move(token)) {}

    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) {
        auto* self = static_cast<Derived*>(this);
        Scheduler::Get().Add(self->PollPhase(), self->FirstPoll(), Continuation(handle.promise().Ref()),
                             [self] { return self->Check(); });
    }
    void await_resume() const {
        if (error_) std::rethrow_exception(error_);
    }

protected:
    // True when the wait is over at once (the token is already cancelled, or `ready`).
    bool ReadyUnlessCanceled(bool ready) { return CheckCanceled() || ready; }
    bool CheckCanceled() {
        if (!token_.IsCancellationRequested()) return false;
        error_ = std::make_exception_ptr(OperationCanceledException());
        return true;
    }
    bool Check() {
        if (CheckCanceled()) return true;
        try {
            return static_cast<Derived*>(this)->Poll();
        } catch (...) {
            error_ = std::current_exception();
            return true;
        }
    }
    bool TokenCanCancel() const { return token_.CanBeCanceled(); }

    CancellationToken token_;
    std::exception_ptr error_;
};

class FramesAwaiter : public PolledAwaiter<FramesAwaiter> {
public:
    FramesAwaiter(int frames, CancellationToken token) : PolledAwaiter(std::move(token)), frames_(frames) {}
    bool await_ready() {
        target_ = engine::Time::FrameCount() + frames_;
        return ReadyUnlessCanceled(frames_ <= 0);
    }
    engine::Phase PollPhase() const { return engine::Phase::Continuations; }
    std::int64_t FirstPoll() const {
        return TokenCanCancel() ? Scheduler::FirstFrame(engine::Phase::Continuations) : target_;
    }
    bool Poll() const { return engine::Time::FrameCount() >= target_; }

private:
    int frames_;
    std::int64_t target_ = 0;
};

class EndOfFrameAwaiter : public PolledAwaiter<EndOfFrameAwaiter> {
public:
    explicit EndOfFrameAwaiter(CancellationToken token) : PolledAwaiter(std::move(token)) {}
    bool await_ready() {
        target_ = Scheduler::FirstFrame(engine::Phase::EndOfFrame);
        return ReadyUnlessCanceled(false);
    }
    engine::Phase PollPhase() const { return engine::Phase::EndOfFrame; }
    std::int64_t FirstPoll() const { return target_; }
    bool Poll() const { return engine::Time::FrameCount() >= target_; }

private:
    std::int64_t target_ = 0;
};

class DelayAwaiter : public PolledAwaiter<DelayAwaiter> {
public:
    DelayAwaiter(double seconds, TimeKind kind, CancellationToken token)
        : PolledAwaiter(std::move(token)), seconds_(seconds), kind_(kind) {}
    bool await_ready() {
        start_ = ClockNow(kind_);
        return ReadyUnlessCanceled(seconds_ <= 0);
    }
    engine::Phase PollPhase() const { return engine::Phase::Continuations; }
    std::int64_t FirstPoll() const { return Scheduler::FirstFrame(engine::Phase::Continuations); }
    bool Poll() const { return HasElapsed(kind_, start_, seconds_); }

private:
    double seconds_;
    TimeKind kind_;
    double start_ = 0;
};

class WaitUntilAwaiter : public PolledAwaiter<WaitUntilAwaiter> {
public:
    WaitUntilAwaiter(std::function<bool()> condition, CancellationToken token)
        : PolledAwaiter(std::move(token)), condition_(std::move(condition)) {}
    bool await_ready() {
        if (CheckCanceled()) return true;
        try {
            return condition_();
        } catch (...) {
            error_ = std::current_exception();
            return true;
        }
    }
    engine::Phase PollPhase() const { return engine::Phase::Continuations; }
    std::int64_t FirstPoll() const { return Scheduler::FirstFrame(engine::Phase::Continuations); }
    bool Poll() const { return condition_(); }

private:
    std::function<bool()> condition_;
};

// A wait description: awaitable any number of times, convertible to a task.
template <class Awaiter, class... Args>
class WaitDescription {
public:
    explicit WaitDescription(Args... args) : args_(std::move(args)...) {}
    Awaiter operator co_await() const {
        return std::apply([](const Args&... a) { return Awaiter(a...); }, args_);
    }
    Task<void> AsTask() const { return AwaitAsTask(*this); }
    operator Task<void>() const { return AsTask(); }  // NOLINT: implicit on purpose, for task lists

private:
    std::tuple<Args...> args_;
};

}  // namespace detail

using FramesWait = detail::WaitDescription<detail::FramesAwaiter, int, CancellationToken>;
using EndOfFrameWait = detail::WaitDescription<detail::EndOfFrameAwaiter, CancellationToken>;
using DelayWait = detail::WaitDescription<detail::DelayAwaiter, double, TimeKind, CancellationToken>;
using WaitUntilWait =
    detail::WaitDescription<detail::WaitUntilAwaiter, std::function<bool()>, CancellationToken>;

// Resumes in the Continuations phase of the next frame (after its Update hooks, before LateUpdate).
inline FramesWait NextFrame(CancellationToken token = {}) {
    return FramesWait(1, std::move(token));
}

// Resumes in the Continuations phase `frames` frames later; 0 or less goes on at once.
inline FramesWait DelayFrames(int frames, CancellationToken token = {}) {
    return FramesWait(frames, std::move(token));
}

// Resumes in the EndOfFrame phase of this frame (after rendering), or of the next frame when this
// frame has reached that phase already or is not running.
inline EndOfFrameWait EndOfFrame(CancellationToken token = {}) {
    return EndOfFrameWait(std::move(token));
}

// Resumes in the first Continuations phase in which `seconds` of the chosen clock have passed
// since the await; 0 or less goes on at once.
inline DelayWait Delay(double seconds, TimeKind kind = TimeKind::Scaled, CancellationToken token = {}) {
    return DelayWait(seconds, kind, std::move(token));
}
inline DelayWait Delay(double seconds, CancellationToken token) {
    return DelayWait(seconds, TimeKind::Scaled, std::move(token));
}

// Goes on at once if `condition` holds, else checks it in every frame's Continuations phase
// (starting with this frame's if it is still ahead). An exception from it is thrown to the awaiter.
inline WaitUntilWait WaitUntil(std::function<bool()> condition, CancellationToken token = {}) {
    return WaitUntilWait(std::move(condition), std::move(token));
}

}  // namespace platform::async
