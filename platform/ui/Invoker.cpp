/*
 * Runs named callbacks for components after a delay, once or repeatedly, on scaled time. Add puts
 * a call on one shared list, and the Timers hook runs RunDue, which fires what is due and then
 * drops entries that are cancelled or whose owner is gone. Cancelling only sets a flag, so it does
 * not disturb a run in progress. The list has to be reached through S(), which also keeps the hook
 * registered.
 */
#include "platform/ui/Invoker.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"

namespace platform::ui {
namespace {

// Slack in seconds, so a call whose due time misses the current time by a rounding error still
// fires in this run.
constexpr double kEpsilon = 1e-6;

struct Call {
    // Compared as an identity but never dereferenced; the token tells whether the component still
    // lives.
    const engine::Component* owner;
    engine::AliveToken alive;
    std::string name;
    std::function<void()> method;
    double due;
    double rate;
    bool repeating;
    bool cancelled = false;
};

struct State {
    std::vector<std::shared_ptr<Call>> calls;
    std::uint64_t hooksGeneration = static_cast<std::uint64_t>(-1);
};

void RunDue();

State& S() {
    static auto* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { created->calls.clear(); });
        return created;
    }();
    engine::FrameLoop& loop = engine::FrameLoop::Get();
    if (state->hooksGeneration != loop.Generation()) {
        state->hooksGeneration = loop.Generation();
        loop.Add(engine::Phase::Timers, [] { RunDue(); });
    }
    return *state;
}

void RunDue() {
    State& s = S();
    const double now = engine::Time::Scaled();
    const auto snapshot = s.calls;  // calls may add or cancel calls
    for (const auto& call : snapshot) {
        // Checked at each call's turn, so one that an earlier call of the same run cancelled, or
        // whose owner it destroyed, does not fire.
        if (call->cancelled || !call->alive.Alive() || now < call->due - kEpsilon) continue;
        if (call->repeating) {
            // A rate of zero or less fires on every run and must stay out of the loop below, which
            // would not end. With a positive rate, missed times are skipped: due 1.0, rate 0.5 and
            // now 2.2 give one call and a next due time of 2.5.
            if (call->rate <= 0.0) {
                call->due = now;
            } else {
                while (call->due <= now + kEpsilon) call->due += call->rate;
            }
        } else {
            // Spent before the method runs, so IsInvoking no longer counts this entry from inside
            // it, and an Invoke made there adds a fresh one.
            call->cancelled = true;
        }
        engine::RunLogged(call->method, "Timed call");
    }
    // Sweeps the live list rather than the snapshot, so calls added during the run are kept.
    std::erase_if(s.calls, [](const auto& c) { return c->cancelled || !c->alive.Alive(); });
}

void Add(const engine::Component& owner, std::string name, std::function<void()> method, float delay,
         float rate, bool repeating) {
    if (!owner.IsAlive() || !method) return;
    // A negative delay counts as zero. Even then the call waits for a later RunDue, since one in
    // progress walks its snapshot.
    S().calls.push_back(
        std::make_shared<Call>(Call{&owner, owner.Token(), std::move(name), std::move(method),
                                    engine::Time::Scaled() + std::max(0.0f, delay), rate, repeating}));
}

}  // namespace

void Invoker::Invoke(const engine::Component& owner, std::string methodName, std::function<void()> method,
                     float delaySeconds) {
    Add(owner, std::move(methodName), std::move(method), delaySeconds, 0.0f, false);
}

void Invoker::InvokeRepeating(const engine::Component& owner, std::string methodName,
                              std::function<void()> method, float delaySeconds, float rateSeconds) {
    Add(owner, std::move(methodName), std::move(method), delaySeconds, rateSeconds, true);
}

void Invoker::CancelInvoke(const engine::Component& owner, std::string_view methodName) {
    for (const auto& call : S().calls) {
        if (call->owner == &owner && call->name == methodName) call->cancelled = true;
    }
}

void Invoker::CancelInvoke(const engine::Component& owner) {
    for (const auto& call : S().calls) {
        if (call->owner == &owner) call->cancelled = true;
    }
}

bool Invoker::IsInvoking(const engine::Component& owner, std::string_view methodName) {
    return std::any_of(S().calls.begin(), S().calls.end(), [&](const auto& call) {
        return !call->cancelled && call->alive.Alive() && call->owner == &owner && call->name == methodName;
    });
}

}  // namespace platform::ui
