#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/rx/Observable.h"

namespace platform::services {

template <class Context>
class StateMachine;

// One state of a StateMachine over a context of type Context. Its run-time type is its key in the
// machine, so a machine holds at most one state of each type.
template <class Context>
class State {
  public:
    virtual ~State() = default;

    // Once, when the state is added to a machine.
    virtual void OnInitialized() {}
    // When the state becomes current.
    virtual void Begin() {}
    // First thing of each machine step while current: the place to decide on a change.
    virtual void Reason() {}
    // Each machine step while current, after Reason.
    virtual void Update(float deltaTime) { (void)deltaTime; }
    // When the state stops being current.
    virtual void End() {}

  protected:
    StateMachine<Context>* Machine() const { return machine_; }
    Context* GetContext() const { return context_; }

  private:
    friend class StateMachine<Context>;
    StateMachine<Context>* machine_ = nullptr;
    Context* context_ = nullptr;
};

// A small finite-state machine: states keyed by their run-time type, the current and the previous
// state, the time spent in the current one, and a notification after each change. Main thread only.
template <class Context>
class StateMachine {
  public:
    using StateType = State<Context>;

    // Adds `initial` and makes it current at once (its Begin runs; no End runs).
    StateMachine(Context& context, std::unique_ptr<StateType> initial) : context_(context) {
        StateType* state = initial.get();
        AddState(std::move(initial));
        current_ = state;
        current_->Begin();
    }
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Stores `state` under its run-time type, replacing a state of the same type, and runs its
    // OnInitialized. A replaced current state is ended and the new one begun in its place.
    void AddState(std::unique_ptr<StateType> state) {
        if (!state) return;
        state->machine_ = this;
        state->context_ = &context_;
        StateType* raw = state.get();
        const std::type_index key(typeid(*raw));
        auto found = states_.find(key);
        bool wasCurrent = false;
        if (found != states_.end()) {
            if (found->second.get() == previous_) previous_ = nullptr;
            wasCurrent = found->second.get() == current_;
            if (wasCurrent) current_->End();
            found->second = std::move(state);
        } else {
            states_.emplace(key, std::move(state));
        }
        raw->OnInitialized();
        if (wasCurrent) {
            current_ = raw;
            current_->Begin();
        }
    }

    // Changes to the state stored under T. Nothing happens when the current state is of type T
    // or when no state of type T was added. Returns the current state afterwards.
    template <class T>
    StateType* ChangeState() {
        return ChangeState(std::type_index(typeid(T)));
    }
    StateType* ChangeState(std::type_index key) {
        if (current_ && std::type_index(typeid(*current_)) == key) return current_;
        auto found = states_.find(key);
        if (found == states_.end()) return current_;
        if (current_) current_->End();
        previous_ = current_;
        current_ = found->second.get();
        elapsed_ = 0.0f;
        current_->Begin();
        changed_.OnNext(rx::Unit{});
        return current_;
    }

    // One step: the current state's Reason, then (unless Reason changed the state) its Update.
    void Update(float deltaTime) {
        if (!current_) return;
        elapsed_ += deltaTime;
        StateType* before = current_;
        current_->Reason();
        if (current_ == before) current_->Update(deltaTime);
    }

    template <class T>
    T* GetState() const {
        auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    template <class T>
    bool IsCurrent() const {
        return current_ && std::type_index(typeid(*current_)) == std::type_index(typeid(T));
    }

    StateType* CurrentState() const { return current_; }
    StateType* PreviousState() const { return previous_; }
    float ElapsedTimeInState() const { return elapsed_; }
    Context& GetContext() const { return context_; }
    // After every real change of the current state.
    rx::Observable<rx::Unit> OnStateChanged() const { return changed_.AsObservable(); }

  private:
    Context& context_;
    std::map<std::type_index, std::unique_ptr<StateType>> states_;
    StateType* current_ = nullptr;
    StateType* previous_ = nullptr;
    float elapsed_ = 0.0f;
    rx::Subject<rx::Unit> changed_;
};

}  // namespace platform::services
