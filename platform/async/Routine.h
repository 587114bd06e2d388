#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "platform/async/detail/Frame.h"
#include "platform/async/detail/RoutineContext.h"
#include "platform/engine/Object.h"

namespace platform::async {

class Routine;
class RoutineHandle;

namespace detail {

class RoutinePromise;

// At the end of a routine: its frame goes, then the routine that awaited it goes on (with its
// error), or an outermost routine's error is logged.
struct RoutineFinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> handle) const noexcept;
    void await_resume() const noexcept {}
};

class RoutinePromise : public PromiseBase {
public:
    Routine get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    RoutineFinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error_ = std::current_exception(); }

    bool MayResume() const override { return !context_ || context_->MayRun(); }
    std::shared_ptr<RoutineContext> Context() const override { return context_; }

    // Joins the routine of the frame that awaits this one.
    void Attach(std::shared_ptr<RoutineContext> context, Continuation parent, std::exception_ptr* errorSlot);
    void SetContext(std::shared_ptr<RoutineContext> context) { context_ = std::move(context); }

private:
    friend struct RoutineFinalAwaiter;

    std::shared_ptr<RoutineContext> context_;
    Continuation parent_;  // owns the awaiting frame while this one runs
    std::exception_ptr* errorSlot_ = nullptr;
    std::exception_ptr error_;
};

// Runs a nested routine inside the awaiting one and hands back its error.
class RoutineAwaiter {
public:
    explicit RoutineAwaiter(std::shared_ptr<FrameRef> child) : child_(std::move(child)) {}
    RoutineAwaiter(RoutineAwaiter&&) noexcept = default;
    RoutineAwaiter(const RoutineAwaiter&) = delete;
    RoutineAwaiter& operator=(const RoutineAwaiter&) = delete;
    RoutineAwaiter& operator=(RoutineAwaiter&&) = delete;
    ~RoutineAwaiter();

    bool await_ready() const noexcept { return !child_ || !child_->handle; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        auto context = parent.promise().Context();
        if (!context) context = std::make_shared<RoutineContext>();  // awaited by a task: no host
        static_cast<RoutinePromise*>(child_->promise)
            ->Attach(std::move(context), Continuation(parent.promise().Ref()), &error_);
        return child_->handle;
    }
    void await_resume() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::shared_ptr<FrameRef> child_;
    std::exception_ptr error_;
};

}  // namespace detail

// A frame-stepped coroutine, like an engine coroutine: it does nothing until started with
// StartRoutine (it then runs at once until its first wait) or awaited by another routine or task
// (it then runs inside that one and shares its host). Its body awaits the waits of Waits.h, tasks
// and other routines. An error ends the routine: a nested routine passes it to the one that
// awaited it, an outermost routine logs it. A routine waiting on a task that is abandoned (its
// completion source dropped) is destroyed with it. Main thread only.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    Routine(Routine&& other) noexcept : frame_(std::move(other.frame_)) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // False once started, awaited or moved from.
    bool IsValid() const { return frame_ && frame_->handle; }

    detail::RoutineAwaiter operator co_await() && { return detail::RoutineAwaiter(std::move(frame_)); }

private:
    friend class detail::RoutinePromise;
    friend RoutineHandle StartRoutine(std::shared_ptr<detail::RoutineContext> context, Routine routine);

    explicit Routine(std::shared_ptr<detail::FrameRef> frame) : frame_(std::move(frame)) {}

    std::shared_ptr<detail::FrameRef> frame_;
};

// A started routine. Copies refer to the same routine; dropping them does not stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineContext> context) : context_(std::move(context)) {}

    // The routine never goes on; its frames are freed now, or, when it is running (it stops
    // itself), as soon as it next waits.
    void Stop() const;
    // Started, not yet ended, not stopped, and its host is alive.
    bool IsRunning() const;

private:
    std::shared_ptr<detail::RoutineContext> context_;
};

// Starts `routine` on behalf of `host`: it runs at once until its first wait and then as the frame
// loop resumes it. Once the host is destroyed the routine never goes on; its frames are freed by
// the next Continuations phase at the latest. Nothing runs when the host is already gone.
RoutineHandle StartRoutine(const engine::AliveToken& host, Routine routine);
// As above; also lets StopAllRoutines(host) find it.
RoutineHandle StartRoutine(const engine::Object& host, Routine routine);
// Stops every routine started with StartRoutine(host, ...).
void StopAllRoutines(const engine::Object& host);

// Used by the overloads above.
RoutineHandle StartRoutine(std::shared_ptr<detail::RoutineContext> context, Routine routine);

}  // namespace platform::async
