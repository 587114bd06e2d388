#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/async/detail/Frame.h"
#include "platform/async/detail/RoutineContext.h"
#include "platform/engine/FrameLoop.h"

namespace platform::async::detail {

// The waits the frame loop resumes, and the started routines. Polls run in the Continuations
// or the EndOfFrame phase, in the order they were added. A loop reset drops every wait and
// destroys every suspended frame. Main thread only.
class Scheduler {
public:
    using Poll = std::function<bool()>;

    static Scheduler& Get();

    // Calls `poll` once in `phase` of every frame from `firstFrame` on until it answers true, then
    // resumes `frame` (if given). A frame that is gone, or a routine that may not go on, is
    // dropped without another poll: the poll may refer to that frame.
    void Add(engine::Phase phase, std::int64_t firstFrame, Continuation frame, Poll poll);

    // The first frame whose `phase` a wait added now is polled in: this frame if it has not reached
    // the phase yet (or is in it and `includeRunning`), else the next one.
    static std::int64_t FirstFrame(engine::Phase phase, bool includeRunning = false);

    void AddRoutine(std::shared_ptr<RoutineContext> context);
    void StopRoutinesOf(const void* key);

    // Grows on every loop reset; work started before a reset uses it to drop late results.
    std::uint64_t Epoch() const { return epoch_; }

private:
    Scheduler();

    struct Item {
        std::int64_t firstFrame;
        Continuation frame;
        Poll poll;
        bool done = false;
    };

    void EnsureHooks();
    void Run(std::deque<Item>& items);
    void PurgeRoutines();
    void Reset();

    std::deque<Item> continuations_;  // deque: items added while polling keep the others in place
    std::deque<Item> endOfFrame_;
    std::vector<std::shared_ptr<RoutineContext>> routines_;
    bool hooked_ = false;
    bool resetting_ = false;
    std::uint64_t epoch_ = 0;
};

}  // namespace platform::async::detail
