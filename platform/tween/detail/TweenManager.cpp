#include "platform/tween/detail/TweenManager.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"

namespace platform::tween::detail {
namespace {

using engine::FrameLoop;
using engine::Time;

struct State {
    std::vector<std::shared_ptr<TweenCore>> tweens;
    std::uint64_t hookGeneration = std::numeric_limits<std::uint64_t>::max();
    bool resetRegistered = false;
    double lastScaled = 0.0;
    double lastUnscaled = 0.0;
    double lastReal = 0.0;
};

State& S() {
    static State state;
    return state;
}

void Prune() {
    std::erase_if(S().tweens, [](const std::shared_ptr<TweenCore>& t) { return t->killed || t->nested; });
}

// The loop passes its clocks in; deltas come from the running totals so that rounding of one
// frame's float delta does not add up over a long tween.
void Step() {
    State& s = S();
    const double scaled = Time::Scaled() - s.lastScaled;
    const double unscaled = Time::Unscaled() - s.lastUnscaled;
    const double real = Time::RealtimeSinceStartup() - s.lastReal;
    s.lastScaled = Time::Scaled();
    s.lastUnscaled = Time::Unscaled();
    s.lastReal = Time::RealtimeSinceStartup();
    TweenManager::Update(scaled, unscaled, real);
}

void OnLoopReset() {
    // Empty the list first: killing drops callbacks whose destructors may call back in here.
    auto dropped = std::move(S().tweens);
    S().tweens.clear();
    S().lastScaled = S().lastUnscaled = S().lastReal = 0.0;
    for (auto& tween : dropped) tween->Kill(false);
}

void EnsureHooked() {
    State& s = S();
    FrameLoop& loop = FrameLoop::Get();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        loop.OnReset(OnLoopReset);
    }
    if (s.hookGeneration != loop.Generation()) {
        s.hookGeneration = loop.Generation();
        s.lastScaled = Time::Scaled();
        s.lastUnscaled = Time::Unscaled();
        s.lastReal = Time::RealtimeSinceStartup();
        loop.Add(engine::Phase::Tweens, Step);
    }
}

}  // namespace

void TweenManager::Register(const std::shared_ptr<TweenCore>& core) {
    EnsureHooked();
    core->skipFrame = FrameLoop::Get().InFrame() ? Time::FrameCount() : -1;
    S().tweens.push_back(core);
}

void TweenManager::Update(double scaledDelta, double unscaledDelta, double realDelta) {
    State& s = S();
    const std::int64_t frame = Time::FrameCount();
    // By index: callbacks may start tweens, which join this pass with no time of their own.
    for (std::size_t i = 0; i < s.tweens.size(); ++i) {
        const std::shared_ptr<TweenCore> tween = s.tweens[i];
        if (tween->killed || tween->nested) continue;
        if (!tween->TargetAlive()) {
            tween->Kill(false);  // its object is gone: stop without a word
            continue;
        }
        if (!tween->playing) continue;
        double dt = 0.0;
        if (tween->skipFrame != frame) {
            switch (tween->updateType) {
                case UpdateType::Unscaled:
                    dt = unscaledDelta;
                    break;
                case UpdateType::Real:
                    dt = realDelta;
                    break;
                case UpdateType::Scaled:
                default:
                    dt = scaledDelta;
                    break;
            }
        }
        tween->Advance(dt);
    }
    Prune();
}

void TweenManager::ForEach(const std::function<void(TweenCore&)>& fn) {
    const auto snapshot = S().tweens;
    for (const auto& tween : snapshot) {
        if (!tween->killed && !tween->nested) fn(*tween);
    }
}

int TweenManager::ActiveCount() {
    int count = 0;
    for (const auto& tween : S().tweens) {
        if (!tween->killed && !tween->nested) ++count;
    }
    return count;
}

}  // namespace platform::tween::detail
