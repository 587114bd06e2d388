#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace platform::engine {

class Animator;

// What an animator reports about the state a layer is in.
struct AnimatorStateInfo {
    int fullPathHash = 0;   // hash of "<layer>.<state>"
    int shortNameHash = 0;  // hash of "<state>"
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds; 0 for a state that holds
    bool IsName(std::string_view name) const;
};

// Attached to a state of an animator's controller; the animator calls it as the state is entered,
// updated, left and so on. The base does nothing.
class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateMove(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateIK(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void OnStateMachineEnter(Animator&, int /*stateMachinePathHash*/) {}
    virtual void OnStateMachineExit(Animator&, int /*stateMachinePathHash*/) {}
};

// The controller of an animator: layers of states, one the default of its layer; transitions fire on
// triggers (from one state or from any); a state with a length goes back to its layer's default when
// it has played once. A state's clip is called every frame with its normalised time (0..1) while it
// plays, to move what the state animates.
class AnimatorController {
  public:
    using Clip = std::function<void(float normalizedTime)>;
    struct State {
        std::string name;
        float length = 0.0f;
        Clip clip;
        std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string to;
        std::string trigger;
    };
    struct Layer {
        std::string name;
        std::vector<State> states;  // the first is the default
        std::vector<Transition> transitions;
    };

    // The layer's index; states and transitions name it.
    int AddLayer(std::string name);
    State& AddState(int layer, std::string name, float length = 0.0f, Clip clip = {});
    void AddTransition(int layer, std::string from, std::string to, std::string trigger);
    void AddBehaviour(int layer, std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour);

    std::vector<Layer> layers;
};

// Triggers stay set until a transition uses them (or a caller resets them). With a controller, each
// layer starts in its default state; every frame the animator takes the first transition whose
// trigger is set, advances the current state's time and plays its clip.
class Animator : public Behaviour {
  public:
    static int StringToHash(std::string_view name);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // How many times SetTrigger was called for `name`.
    int TriggerCount(std::string_view name) const;

    void SetController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& Controller() const { return controller_; }
    int LayerCount() const;
    // A layer without a controller or out of range reports an empty state.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The behaviours of type T on the controller's states.
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> found;
        if (!controller_) return found;
        for (auto& layer : controller_->layers)
            for (auto& state : layer.states)
                for (auto& b : state.behaviours)
                    if (auto* t = dynamic_cast<T*>(b.get())) found.push_back(t);
        return found;
    }
    template <class T>
    T* GetBehaviour() const {
        auto all = GetBehaviours<T>();
        return all.empty() ? nullptr : all.front();
    }

    // One step of the state machine; Update calls it with the frame's scaled time.
    void Step(float dt);

  protected:
    void Update() override;

  private:
    struct Current {
        int state = 0;
        float time = 0.0f;
        bool entered = false;
    };
    AnimatorStateInfo InfoOf(int layer) const;
    void Enter(int layer, int state);
    void Exit(int layer);

    std::set<std::string, std::less<>> set_;
    std::multiset<std::string, std::less<>> fired_;
    std::shared_ptr<AnimatorController> controller_;
    std::vector<Current> current_;
};

}  // namespace platform::engine
