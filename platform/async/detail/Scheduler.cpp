/*
 * Drives waits from two frame loop phases and keeps the list of started routines. Add queues a
 * poll with the continuation it guards; each pass of Run polls the due items, resumes those that
 * are over and erases them at the end. Routines that may not go on are destroyed by StopRoutinesOf
 * or by the purge before the Continuations pass. Reset empties everything, after which the next
 * Add or AddRoutine hooks into the loop again.
 */
#include "platform/async/detail/Scheduler.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform::async::detail {

using engine::FrameLoop;
using engine::Phase;

Scheduler& Scheduler::Get() {
    static Scheduler* scheduler = new Scheduler;  // never freed: frames may outlive static destruction
    return *scheduler;
}

Scheduler::Scheduler() {
    FrameLoop::Get().OnReset([this] { Reset(); });
}

std::int64_t Scheduler::FirstFrame(Phase phase, bool includeRunning) {
    const FrameLoop& loop = FrameLoop::Get();
    const std::int64_t frame = engine::Time::FrameCount();
    if (!loop.InFrame()) return frame + 1;
    const Phase now = loop.CurrentPhase();
    // Relies on Phase values being ordered as the phases run. In frame 10, asking for
    // Continuations gives 10 before that phase and 11 after it; during it, 11, or 10 with
    // includeRunning.
    if (now < phase || (includeRunning && now == phase)) return frame;
    return frame + 1;
}

void Scheduler::EnsureHooks() {
    // During a reset nothing is hooked up; waits added then are dropped by a later pass of Reset.
    if (hooked_ || resetting_) return;
    hooked_ = true;
    FrameLoop& loop = FrameLoop::Get();
    loop.Add(Phase::Continuations, [this] {
        // Run notices an ended routine only through its queued waits; this also destroys one
        // suspended elsewhere, such as on a task.
        PurgeRoutines();
        Run(continuations_);
    });
    loop.Add(Phase::EndOfFrame, [this] { Run(endOfFrame_); });
}

void Scheduler::Add(Phase phase, std::int64_t firstFrame, Continuation frame, Poll poll) {
    EnsureHooks();
    auto& items = phase == Phase::EndOfFrame ? endOfFrame_ : continuations_;
    items.push_back(Item{firstFrame, std::move(frame), std::move(poll)});
}

void Scheduler::Run(std::deque<Item>& items) {
    const std::int64_t frame = engine::Time::FrameCount();
    // Items added while this runs are polled in the same pass when they are due this frame.
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (item.done || item.firstFrame > frame) continue;
        // An empty continuation, as WhenAny passes, is not a frame and is still polled.
        if (item.frame.IsFrame() && !item.frame.MayResume()) {
            item.done = true;
            Continuation dropped = std::move(item.frame);
            continue;
        }
        // Stays true when the poll throws, so the waiter is resumed after the error is logged
        // instead of being polled again every frame.
        bool finished = true;
        try {
            finished = item.poll();
        } catch (...) {
            engine::Log::Error("Wait failed: " + engine::DescribeException(std::current_exception()));
        }
        if (!finished) continue;
        // Marked before resuming and erased only after the loop, so indexes stay valid while
        // resumed code adds items.
        item.done = true;
        Continuation next = std::move(item.frame);
        Poll poll = std::move(item.poll);
        next.Resume();
    }
    std::erase_if(items, [](const Item& item) { return item.done; });
}

void Scheduler::AddRoutine(std::shared_ptr<RoutineContext> context) {
    EnsureHooks();
    routines_.push_back(std::move(context));
}

void Scheduler::StopRoutinesOf(const void* key) {
    // Collected first, since settling runs destructors that may change routines_. A routine that
    // is executing is only marked here; Continuation::Resume settles it when it returns.
    std::vector<std::shared_ptr<RoutineContext>> matching;
    for (const auto& context : routines_) {
        if (context->key == key) matching.push_back(context);
    }
    for (const auto& context : matching) {
        context->stopped = true;
        SettleRoutine(*context);
    }
}

void Scheduler::PurgeRoutines() {
    std::vector<std::shared_ptr<RoutineContext>> ended;
    std::erase_if(routines_, [&](const std::shared_ptr<RoutineContext>& context) {
        if (!context->RootAlive()) return true;
        // A running routine stays listed, to be looked at again next frame.
        if (context->MayRun() || context->executing > 0) return false;
        ended.push_back(context);
        return true;
    });
    // Destroyed after the list is settled: a destructor may start another routine.
    for (const auto& context : ended) SettleRoutine(*context);
}

void Scheduler::Reset() {
    resetting_ = true;
    // Destroying a frame runs its destructors, which may add waits or frames; go until nothing is left.
    for (int pass = 0; pass < 64; ++pass) {
        auto items = std::move(continuations_);
        auto endOfFrame = std::move(endOfFrame_);
        auto routines = std::move(routines_);
        continuations_.clear();
        endOfFrame_.clear();
        routines_.clear();
        // Taken before the destruction, so a pass that found work is followed by another: with one
        // wait, pass 0 drops it and pass 1 finds nothing and stops. The limit of 64 ends a chain
        // of destructors that keep adding work.
        const bool any = !items.empty() || !endOfFrame.empty() || !routines.empty() || LiveFrameCount() > 0;
        items.clear();
        endOfFrame.clear();
        for (const auto& context : routines) {
            if (context->root) DestroyFrame(*context->root);
        }
        routines.clear();
        DestroyAllFrames();
        if (!any) break;
    }
    hooked_ = false;
    ++epoch_;
    resetting_ = false;
}

}  // namespace platform::async::detail
