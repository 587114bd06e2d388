/*
 * Tracks live coroutine frames and settles whether a suspended one is resumed or destroyed. A
 * promise links itself into a global list when constructed and unlinks when destroyed, clearing
 * the shared FrameRef so that every holder sees the frame as gone. A Continuation carries the
 * right to resume: Resume spends it, Drop destroys the frame instead. SettleRoutine ends a routine
 * that may not go on, after its last running frame has returned.
 */
#include "platform/async/detail/Frame.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/async/detail/RoutineContext.h"
#include "platform/engine/Log.h"

namespace platform::async::detail {
namespace {

struct Registry {
    PromiseBase* head = nullptr;
    PromiseBase* tail = nullptr;
    std::size_t count = 0;
};

Registry& Frames() {
    static Registry* registry = new Registry;  // never freed: frames may outlive static destruction
    return *registry;
}

}  // namespace

void DestroyFrame(FrameRef& ref) noexcept {
    auto handle = std::exchange(ref.handle, {});
    if (handle) handle.destroy();
}

PromiseBase::PromiseBase() : ref_(std::make_shared<FrameRef>()) {
    ref_->promise = this;
    Registry& r = Frames();
    prev_ = r.tail;
    if (r.tail) {
        r.tail->next_ = this;
    } else {
        r.head = this;
    }
    r.tail = this;
    ++r.count;
}

PromiseBase::~PromiseBase() {
    // Also covers a frame that goes away without DestroyFrame, whose handle would otherwise still
    // look alive.
    ref_->handle = {};
    ref_->promise = nullptr;
    Registry& r = Frames();
    if (prev_) {
        prev_->next_ = next_;
    } else {
        r.head = next_;
    }
    if (next_) {
        next_->prev_ = prev_;
    } else {
        r.tail = prev_;
    }
    --r.count;
}

void DestroyAllFrames() noexcept {
    Registry& r = Frames();
    // Destroying one frame can destroy others (its awaiters, its nested routines); start over each time.
    while (r.head) {
        PromiseBase* oldest = r.head;
        if (!oldest->ref_->handle) break;  // only a frame being destroyed right now has no handle
        DestroyFrame(*oldest->ref_);
    }
}

std::size_t LiveFrameCount() noexcept {
    return Frames().count;
}

Continuation& Continuation::operator=(Continuation&& other) noexcept {
    if (this != &other) {
        Drop();
        frame_ = std::move(other.frame_);
        callback_ = std::move(other.callback_);
        other.frame_.reset();
        other.callback_ = nullptr;
    }
    return *this;
}

Continuation::~Continuation() {
    Drop();
}

void Continuation::Drop() noexcept {
    callback_ = nullptr;
    // Moved to a local first, so destructors of the frame that reach this continuation find it
    // empty.
    if (auto frame = std::move(frame_)) DestroyFrame(*frame);
}

bool Continuation::MayResume() const {
    return FrameAlive() && frame_->promise->MayResume();
}

void Continuation::Resume() {
    if (callback_) {
        // Run from a local: the callback may destroy or reassign this continuation, and no member
        // is touched afterwards. An exception ends here, so the remaining waiters in
        // TaskStateBase::Finish still run.
        auto callback = std::move(callback_);
        callback_ = nullptr;
        try {
            callback();
        } catch (...) {
            engine::Log::Error("Task continuation failed: " +
                               engine::DescribeException(std::current_exception()));
        }
        return;
    }
    auto frame = std::move(frame_);
    if (!frame || !frame->handle) return;
    PromiseBase* promise = frame->promise;
    if (!promise->MayResume()) {
        DestroyFrame(*frame);
        return;
    }
    // Taken before the resume, because the frame and its promise may be gone when resume()
    // returns.
    auto context = promise->Context();
    // Nested resumes add up: a frame resuming another of its routine makes this 2, and only the
    // outer return reaches 0, where SettleRoutine may destroy the root.
    if (context) ++context->executing;
    frame->handle.resume();
    if (context) {
        --context->executing;
        SettleRoutine(*context);
    }
}

void SettleRoutine(RoutineContext& context) noexcept {
    if (context.executing == 0 && !context.MayRun() && context.RootAlive()) DestroyFrame(*context.root);
}

}  // namespace platform::async::detail
