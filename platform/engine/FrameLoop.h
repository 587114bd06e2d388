#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::engine {

// The phases of one frame, run in this order.
enum class Phase : int {
    Posted,           // work posted from other threads
    Input,            // input for the frame is applied
    SceneLoading,     // scene load steps, activation, unloads
    Start,            // start hooks of new components
    Update,           // per-frame updates
    Continuations,    // routine and task continuations
    Timers,           // timer and interval streams
    LateUpdate,       // late updates
    Tweens,           // tweens and delayed calls
    Render,           // cameras by depth
    EndOfFrame,       // screen and render-texture read-backs, end-of-frame continuations
    DeferredDestroy,  // objects destroyed during the frame
    Count
};

using HookId = std::uint64_t;

// The single main-thread loop. Hooks run once per frame in their phase, ordered by
// `order` and then by registration. A hook added during a phase first runs next frame;
// a hook removed during a phase does not run again, even later in the same phase.
// An exception escaping a hook is logged and the frame goes on.
class FrameLoop {
public:
    static FrameLoop& Get();

    HookId Add(Phase phase, std::function<void()> hook, int order = 0);
    void Remove(HookId id) noexcept;

    // Any thread: `work` runs on the main thread at the start of the next frame.
    void Post(std::function<void()> work);

    // One frame of `realDeltaSeconds` of real time.
    void Step(double realDeltaSeconds);
    void Run(int frames, double realDeltaSeconds);

    bool InFrame() const { return inFrame_; }
    Phase CurrentPhase() const { return currentPhase_; }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Drops every hook and posted work and resets time; makes the calling thread the main thread.
    // Hooks registered through `OnReset` are told first, so modules can drop their own state.
    void Reset();
    HookId OnReset(std::function<void()> handler);
    // Changes on every Reset, once the hooks are dropped: modules that add their hooks lazily
    // compare it to know when to add them again.
    std::uint64_t Generation() const { return generation_; }

private:
    FrameLoop();

    struct Hook {
        HookId id;
        int order;
        std::function<void()> fn;
        bool removed = false;
    };

    void RunPhase(Phase phase);
    void RunPosted();

    std::vector<Hook> hooks_[static_cast<int>(Phase::Count)];
    std::vector<std::pair<HookId, std::function<void()>>> resetHandlers_;
    HookId nextId_ = 1;
    std::uint64_t generation_ = 0;
    bool inFrame_ = false;
    Phase currentPhase_ = Phase::Posted;
    std::thread::id mainThread_;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

// Runs `fn`, logging anything it throws instead of letting it escape.
void RunLogged(const std::function<void()>& fn, const char* what);

}  // namespace platform::engine
