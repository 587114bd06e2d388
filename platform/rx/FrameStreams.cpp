/*
 * Turns the scheduler's per-frame work into streams. Each subscription creates its own state,
 * which the scheduled work holds strongly and the returned handle only weakly. The work checks the
 * clock where needed and calls the observer; stopping marks the state and removes the work.
 */
#include "platform/rx/FrameStreams.h"

#include <cmath>
#include <memory>
#include <utility>

#include "platform/rx/FrameScheduler.h"

namespace platform::rx {
namespace {

using engine::Phase;

// One subscription of a frame stream. The scheduled work owns it; the subscriber's handle only
// stops it, so a subscription nobody ends lives exactly as long as its work.
template <class T>
struct FrameSource {
    explicit FrameSource(Observer<T> o) : observer(std::move(o)) {}
    Observer<T> observer;
    FrameScheduler::WorkId work = 0;
    bool stopped = false;

    // May be called from inside the running work: the scheduler then only marks the entry and
    // drops it after the phase. The flag covers the work itself.
    void Stop() {
        stopped = true;
        FrameScheduler::Remove(work);
    }
};

template <class State>
Disposable StopHandle(const std::shared_ptr<State>& state) {
    // A handle kept for long does not keep the observer alive; once the work is gone, disposing
    // does nothing.
    std::weak_ptr<State> weak = state;
    return Disposable([weak] {
        if (auto s = weak.lock()) s->Stop();
    });
}

Observable<Unit> EveryFrameIn(Phase phase) {
    return Observable<Unit>([phase](Observer<Unit> observer) {
        auto st = std::make_shared<FrameSource<Unit>>(std::move(observer));
        st->work = FrameScheduler::Add(phase, [st] {
            if (!st->stopped) st->observer.Next(Unit{});
        });
        return StopHandle(st);
    });
}

// Allows for rounding in summed frame times: for 0.4 s, an elapsed 0.3999995 counts as reached,
// 0.3999 does not.
bool Reached(double elapsed, double seconds) {
    return elapsed >= seconds - FrameScheduler::kTimeEpsilon;
}

}  // namespace

Observable<Unit> EveryUpdate() {
    return EveryFrameIn(Phase::Update);
}

Observable<Unit> EveryLateUpdate() {
    return EveryFrameIn(Phase::LateUpdate);
}

Observable<std::int64_t> Timer(double seconds, bool ignoreTimeScale) {
    return Observable<std::int64_t>([seconds, ignoreTimeScale](Observer<std::int64_t> observer) {
        auto st = std::make_shared<FrameSource<std::int64_t>>(std::move(observer));
        // Read at subscription, so each subscriber waits the full time from its own start.
        const double start = FrameScheduler::Now(ignoreTimeScale);
        st->work = FrameScheduler::Add(Phase::Timers, [st, start, seconds, ignoreTimeScale] {
            if (st->stopped || !Reached(FrameScheduler::Now(ignoreTimeScale) - start, seconds)) return;
            // Stopped before delivery, so the tick cannot repeat even if the handler throws.
            st->Stop();
            st->observer.Next(0);
            st->observer.Completed();
        });
        return StopHandle(st);
    });
}

Observable<std::int64_t> Interval(double seconds, bool ignoreTimeScale) {
    return Observable<std::int64_t>([seconds, ignoreTimeScale](Observer<std::int64_t> observer) {
        struct State : FrameSource<std::int64_t> {
            using FrameSource::FrameSource;
            double periodStart = 0;
            std::int64_t count = 0;
        };
        auto st = std::make_shared<State>(std::move(observer));
        st->periodStart = FrameScheduler::Now(ignoreTimeScale);
        st->work = FrameScheduler::Add(Phase::Timers, [st, seconds, ignoreTimeScale] {
            if (st->stopped) return;
            const double now = FrameScheduler::Now(ignoreTimeScale);
            const double elapsed = now - st->periodStart;
            if (!Reached(elapsed, seconds)) return;
            // With a period of 0.5 and 1.3 elapsed, floor(2.6) moves the start by 1.0 and leaves
            // 0.3 towards the next tick. The test also keeps a zero period out of the division.
            if (seconds > 0) {
                // Whole periods only, so rounding never makes the ticks drift.
                st->periodStart += std::floor((elapsed + FrameScheduler::kTimeEpsilon) / seconds) * seconds;
            } else {
                st->periodStart = now;
            }
            // Counts delivered ticks, not periods, so dropped periods leave no gap in the numbers.
            st->observer.Next(st->count++);
        });
        return StopHandle(st);
    });
}

}  // namespace platform::rx
