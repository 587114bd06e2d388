/*
 * Starts, nests, ends and stops coroutines that share one context per outermost routine.
 * StartRoutine gives the frame its context, registers it with the scheduler and runs the body to
 * its first wait. A nested routine joins its parent's context through Attach, and the final
 * awaiter hands error and control back to that parent.
 */
#include "platform/async/Routine.h"

#include <string>

#include "platform/async/detail/Scheduler.h"
#include "platform/engine/Log.h"

namespace platform::async {

namespace detail {

Routine RoutinePromise::get_return_object() {
    Bind(std::coroutine_handle<RoutinePromise>::from_promise(*this));
    return Routine(Ref());
}

void RoutinePromise::Attach(std::shared_ptr<RoutineContext> context, Continuation parent,
                            std::exception_ptr* errorSlot) {
    context_ = std::move(context);
    parent_ = std::move(parent);
    errorSlot_ = errorSlot;
}

void RoutineFinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> handle) const noexcept {
    RoutinePromise& promise = handle.promise();
    // The promise lives inside the frame, so what is needed later is moved or copied out before
    // DestroyFrame; ref keeps the FrameRef itself valid across that call.
    auto error = promise.error_;
    auto parent = std::move(promise.parent_);
    auto* slot = promise.errorSlot_;
    auto ref = promise.Ref();
    DestroyFrame(*ref);
    if (parent) {
        if (error && parent.FrameAlive()) *slot = error;  // the slot lives in the parent's frame
        parent.Resume();
    } else if (error) {
        engine::Log::Error("Routine failed: " + engine::DescribeException(error));
    }
}

RoutineAwaiter::~RoutineAwaiter() {
    // The awaiting frame is going away (stopped): the nested routine goes with it.
    if (child_) DestroyFrame(*child_);
}

}  // namespace detail

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // A routine not yet started still owns its frame, so overwriting it must free that frame;
        // without the self-move check it would destroy its own.
        if (frame_) detail::DestroyFrame(*frame_);
        frame_ = std::move(other.frame_);
    }
    return *this;
}

Routine::~Routine() {
    if (frame_) detail::DestroyFrame(*frame_);
}

void RoutineHandle::Stop() const {
    if (!context_) return;
    context_->stopped = true;
    detail::SettleRoutine(*context_);
}

bool RoutineHandle::IsRunning() const {
    return context_ && context_->RootAlive() && context_->MayRun();
}

RoutineHandle StartRoutine(std::shared_ptr<detail::RoutineContext> context, Routine routine) {
    // Taken out of the parameter, whose destructor would otherwise destroy the frame when the call
    // ends.
    auto frame = std::move(routine.frame_);
    if (!frame || !frame->handle) return RoutineHandle(std::move(context));
    static_cast<detail::RoutinePromise*>(frame->promise)->SetContext(context);
    context->root = frame;
    if (!context->MayRun()) {
        detail::DestroyFrame(*frame);
        return RoutineHandle(std::move(context));
    }
    detail::Scheduler::Get().AddRoutine(context);
    // Marks the body as being on the stack, so a routine that stops itself here is freed by the
    // SettleRoutine call after the decrement, not while it runs.
    ++context->executing;
    frame->handle.resume();
    --context->executing;
    detail::SettleRoutine(*context);
    return RoutineHandle(std::move(context));
}

RoutineHandle StartRoutine(const engine::AliveToken& host, Routine routine) {
    auto context = std::make_shared<detail::RoutineContext>();
    context->host = host;
    context->hasHost = true;
    return StartRoutine(std::move(context), std::move(routine));
}

RoutineHandle StartRoutine(const engine::Object& host, Routine routine) {
    auto context = std::make_shared<detail::RoutineContext>();
    context->host = host.Token();
    context->hasHost = true;
    // StopAllRoutines passes this same address to the scheduler; the AliveToken overload leaves
    // the key unset.
    context->key = &host;
    return StartRoutine(std::move(context), std::move(routine));
}

void StopAllRoutines(const engine::Object& host) {
    detail::Scheduler::Get().StopRoutinesOf(&host);
}

}  // namespace platform::async
