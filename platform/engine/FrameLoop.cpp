/*
 * Drives the frame: Step advances time, drains the posted work, then runs the hooks of each phase
 * in enum order. Callbacks go through RunLogged, so one that throws ends neither the frame nor a
 * reset. The posted queue is the one part guarded by a mutex; hooks, reset handlers and the frame
 * flags have no lock and belong to the main thread.
 */
#include "platform/engine/FrameLoop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform::engine {

void RunLogged(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (...) {
        Log::Error(std::string(what) + " failed: " + DescribeException(std::current_exception()));
    }
}

FrameLoop::FrameLoop() : mainThread_(std::this_thread::get_id()) {}

FrameLoop& FrameLoop::Get() {
    static FrameLoop loop;
    return loop;
}

HookId FrameLoop::Add(Phase phase, std::function<void()> hook, int order) {
    auto& list = hooks_[static_cast<int>(phase)];
    const HookId id = nextId_++;
    // Keep the list sorted by order, stable for equal orders.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const Hook& h) { return o < h.order; });
    // With orders -100, 0 and 5 in the list, a new hook of order 0 lands just before the 5.
    list.insert(at, Hook{id, order, std::move(hook)});
    return id;
}

void FrameLoop::Remove(HookId id) noexcept {
    for (auto& list : hooks_) {
        for (auto& hook : list) {
            if (hook.id == id) {
                // Within a frame the entry is just marked, because RunPhase may be indexing this
                // list; the erase at the end of that phase's run drops it.
                hook.removed = true;
                if (!inFrame_) {
                    list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return h.removed; }),
                               list.end());
                }
                return;
            }
        }
    }
}

void FrameLoop::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void FrameLoop::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // Swapping the queue out lets the work run without the lock, so it may call Post itself;
        // what it posts waits for the next Step.
        work.swap(posted_);
    }
    for (auto& fn : work) RunLogged(fn, "Posted work");
}

void FrameLoop::RunPhase(Phase phase) {
    currentPhase_ = phase;
    auto& list = hooks_[static_cast<int>(phase)];
    // Ids only grow, so hooks added while this phase runs (id >= limit) wait for the next frame.
    const HookId limit = nextId_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].removed || list[i].id >= limit) continue;
        auto fn = list[i].fn;  // the list may grow while it runs
        RunLogged(fn, "Frame hook");
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return h.removed; }), list.end());
}

void FrameLoop::Step(double realDeltaSeconds) {
    inFrame_ = true;
    Time::Advance(realDeltaSeconds);
    RunPosted();
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) RunPhase(static_cast<Phase>(p));
    currentPhase_ = Phase::Posted;
    inFrame_ = false;
}

void FrameLoop::Run(int frames, double realDeltaSeconds) {
    for (int i = 0; i < frames; ++i) Step(realDeltaSeconds);
}

HookId FrameLoop::OnReset(std::function<void()> handler) {
    const HookId id = nextId_++;
    resetHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void FrameLoop::Reset() {
    // Handlers registered by modules stay; they are how modules drop their state.
    auto handlers = resetHandlers_;
    for (auto& [id, fn] : handlers) RunLogged(fn, "Reset handler");
    // nextId_ is not rewound, so an id kept from before the reset cannot match a hook added after
    // it.
    for (auto& list : hooks_) list.clear();
    ++generation_;
    {
        std::lock_guard lock(postedMutex_);
        posted_.clear();
    }
    Time::Reset();
    inFrame_ = false;
    currentPhase_ = Phase::Posted;
    mainThread_ = std::this_thread::get_id();
}

}  // namespace platform::engine
