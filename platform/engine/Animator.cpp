/*
 * Runs a layered state machine: the controller holds the states and transitions, while the
 * animator keeps one Current per layer for its progress. Update passes the frame time to Step,
 * which enters a layer's default state if needed, takes at most one transition, advances the time,
 * then plays the clip and calls the behaviours. Triggers belong to the whole animator, so a layer
 * that uses one clears it for the layers after it.
 */
#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform::engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int hash = Animator::StringToHash(name);
    // Either form matches: state "Run" in layer "Base" answers to both "Base.Run" and "Run".
    return hash == fullPathHash || hash == shortNameHash;
}

int AnimatorController::AddLayer(std::string name) {
    layers.push_back({std::move(name), {}, {}});
    return static_cast<int>(layers.size()) - 1;
}

AnimatorController::State& AnimatorController::AddState(int layer, std::string name, float length,
                                                        Clip clip) {
    // at() throws std::out_of_range for an unknown layer; a negative index becomes a huge size_t
    // and throws too.
    auto& states = layers.at(static_cast<std::size_t>(layer)).states;
    states.push_back({std::move(name), length, std::move(clip), {}});
    // The reference points into the vector, so adding another state to this layer may invalidate
    // it.
    return states.back();
}

void AnimatorController::AddTransition(int layer, std::string from, std::string to, std::string trigger) {
    layers.at(static_cast<std::size_t>(layer))
        .transitions.push_back({std::move(from), std::move(to), std::move(trigger)});
}

void AnimatorController::AddBehaviour(int layer, std::string_view state,
                                      std::shared_ptr<StateMachineBehaviour> behaviour) {
    for (auto& s : layers.at(static_cast<std::size_t>(layer)).states) {
        // Names are not checked for duplicates; the first state with this name gets the behaviour.
        if (s.name == state) {
            s.behaviours.push_back(std::move(behaviour));
            return;
        }
    }
    Log::Error("Animator: no state '" + std::string(state) + "' for a behaviour");
}

int Animator::StringToHash(std::string_view name) {
    // FNV-1a, folded into an int.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed, giving
        // another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

void Animator::SetTrigger(std::string_view name) {
    // set_ holds a pending trigger once, while fired_ counts calls and is not lowered by a reset:
    // two calls in a row leave one pending trigger and a TriggerCount of 2.
    set_.emplace(name);
    fired_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = set_.find(name); it != set_.end()) set_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return set_.find(name) != set_.end();
}

int Animator::TriggerCount(std::string_view name) const {
    return static_cast<int>(fired_.count(name));
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Every layer starts over at state 0, not yet entered, so a later Step calls OnStateEnter.
    // States of the previous controller get no OnStateExit.
    current_.assign(controller_ ? controller_->layers.size() : 0, Current{});
}

int Animator::LayerCount() const {
    return controller_ ? static_cast<int>(controller_->layers.size()) : 0;
}

AnimatorStateInfo Animator::InfoOf(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= LayerCount()) return info;
    const auto& l = controller_->layers[static_cast<std::size_t>(layer)];
    const Current& c = current_[static_cast<std::size_t>(layer)];
    if (l.states.empty()) return info;
    const auto& s = l.states[static_cast<std::size_t>(c.state)];
    info.fullPathHash = StringToHash(l.name + "." + s.name);
    info.shortNameHash = StringToHash(s.name);
    info.length = s.length;
    // One second into a four-second state gives 0.25. The value is not clamped: a two-second
    // default state reports 1.5 after three seconds. A zero length reports 0 instead of dividing
    // by zero.
    info.normalizedTime = s.length > 0.0f ? c.time / s.length : 0.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return InfoOf(layer);
}

void Animator::Enter(int layer, int state) {
    Current& c = current_[static_cast<std::size_t>(layer)];
    c.state = state;
    c.time = 0.0f;
    // The record is complete before the behaviours run, so the info they receive describes the new
    // state at time 0.
    c.entered = true;
    const auto behaviours = controller_->layers[static_cast<std::size_t>(layer)]
                                .states[static_cast<std::size_t>(state)]
                                .behaviours;  // a copy: a behaviour may change the controller
    const AnimatorStateInfo info = InfoOf(layer);
    for (const auto& b : behaviours) b->OnStateEnter(*this, info, layer);
}

void Animator::Exit(int layer) {
    const Current& c = current_[static_cast<std::size_t>(layer)];
    const auto behaviours = controller_->layers[static_cast<std::size_t>(layer)]
                                .states[static_cast<std::size_t>(c.state)]
                                .behaviours;
    // The record still names the state being left, so the behaviours see its info and the time it
    // has played.
    const AnimatorStateInfo info = InfoOf(layer);
    for (const auto& b : behaviours) b->OnStateExit(*this, info, layer);
}

void Animator::Step(float dt) {
    if (!controller_) return;
    // Keep the controller alive through behaviour calls that might replace it.
    const std::shared_ptr<AnimatorController> controller = controller_;
    for (int layer = 0; layer < LayerCount() && controller_ == controller; ++layer) {
        const auto& l = controller->layers[static_cast<std::size_t>(layer)];
        if (l.states.empty()) continue;
        if (!current_[static_cast<std::size_t>(layer)].entered) Enter(layer, 0);
        const auto stateName = [&] {
            return l.states[static_cast<std::size_t>(current_[static_cast<std::size_t>(layer)].state)].name;
        };
        for (const auto& t : l.transitions) {
            if (!IsTriggerSet(t.trigger) || (!t.from.empty() && t.from != stateName())) continue;
            const auto to =
                std::find_if(l.states.begin(), l.states.end(), [&](const auto& s) { return s.name == t.to; });
            // An unknown target is skipped before the trigger is reset, so the trigger stays
            // available to later transitions.
            if (to == l.states.end()) continue;
            // Cleared before the behaviours run, so a trigger they set again stays pending instead
            // of being lost.
            ResetTrigger(t.trigger);
            Exit(layer);
            Enter(layer, static_cast<int>(to - l.states.begin()));
            break;
        }
        Current& c = current_[static_cast<std::size_t>(layer)];
        const auto& state = l.states[static_cast<std::size_t>(c.state)];
        c.time += dt;
        // A 0.5-second state stepped by 0.2 ends on the third step, at 0.6. Its clip gets exactly
        // 1, so it finishes on its last pose, and the extra 0.1 is dropped because Enter restarts
        // time at 0. State 0 is excluded: a default state with a length stays current.
        if (state.length > 0.0f && c.time >= state.length && c.state != 0) {
            if (state.clip) state.clip(1.0f);
            Exit(layer);
            Enter(layer, 0);
            const auto& home = l.states.front();
            // Shows the default's first pose in the same step; its time starts to advance in the
            // next one.
            if (home.clip) home.clip(0.0f);
            continue;
        }
        const AnimatorStateInfo info = InfoOf(layer);
        // Unlike info.normalizedTime, the clip's value is capped at 1, so a default state past its
        // length holds its last pose.
        if (state.clip) state.clip(state.length > 0.0f ? std::min(1.0f, c.time / state.length) : 0.0f);
        // Walks a copy, so a behaviour may add others to this state during the loop.
        for (const auto& b : std::vector(state.behaviours)) {
            b->OnStateUpdate(*this, info, layer);
            b->OnStateMove(*this, info, layer);
        }
    }
}

void Animator::Update() {
    Step(Time::DeltaTime());
}

}  // namespace platform::engine
