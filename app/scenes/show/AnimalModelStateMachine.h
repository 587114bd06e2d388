/*
 * Turns the animator's virtual callbacks into streams that other objects can subscribe to. Each
 * override pushes its argument into a subject of its own, and the accessor of the same name hands
 * out that subject as an observable. The animator and the layer index are dropped on the way, so a
 * subscriber gets just the state info, or the hash for the two state-machine events.
 * ColorableObject::ShowModel filters the enter stream by state path to time the animal's sound.
 */
#pragma once

#include "platform/engine/Animator.h"
#include "platform/rx/Observable.h"

// On the states of an animal's animator: re-emits every state notification as a stream.
class AnimalModelStateMachine : public platform::engine::StateMachineBehaviour {
  public:
    using Info = platform::engine::AnimatorStateInfo;
    using Animator = platform::engine::Animator;

    void OnStateEnter(Animator&, const Info& info, int) override { onStateEnterSubject.OnNext(info); }
    void OnStateUpdate(Animator&, const Info& info, int) override { onStateUpdateSubject.OnNext(info); }
    void OnStateExit(Animator&, const Info& info, int) override { onStateExitSubject.OnNext(info); }
    void OnStateMove(Animator&, const Info& info, int) override { onStateMoveSubject.OnNext(info); }
    void OnStateIK(Animator&, const Info& info, int) override { onStateIKSubject.OnNext(info); }
    // The two state-machine callbacks carry an int hash instead of Info, so their listeners cannot
    // filter with IsName as those of the state streams can.
    void OnStateMachineEnter(Animator&, int hash) override { onStateMachineEnterSubject.OnNext(hash); }
    void OnStateMachineExit(Animator&, int hash) override { onStateMachineExitrSubject.OnNext(hash); }

    // Handing out the observable side lets callers subscribe while emitting stays with the
    // overrides above.
    platform::rx::Observable<Info> OnStateEnterObservable() const {
        return onStateEnterSubject.AsObservable();
    }
    platform::rx::Observable<Info> OnStateExitObservable() const { return onStateExitSubject.AsObservable(); }
    platform::rx::Observable<Info> OnStateMoveObservable() const { return onStateMoveSubject.AsObservable(); }
    platform::rx::Observable<Info> OnStateUpdateObservable() const {
        return onStateUpdateSubject.AsObservable();
    }
    platform::rx::Observable<Info> OnStateIKObservable() const { return onStateIKSubject.AsObservable(); }
    platform::rx::Observable<int> OnStateMachineEnterObservable() const {
        return onStateMachineEnterSubject.AsObservable();
    }
    platform::rx::Observable<int> OnStateMachineExitObservable() const {
        return onStateMachineExitrSubject.AsObservable();
    }

  private:
    platform::rx::Subject<Info> onStateEnterSubject;
    platform::rx::Subject<Info> onStateExitSubject;
    platform::rx::Subject<int> onStateMachineEnterSubject;
    platform::rx::Subject<int> onStateMachineExitrSubject;
    platform::rx::Subject<Info> onStateMoveSubject;
    platform::rx::Subject<Info> onStateUpdateSubject;
    platform::rx::Subject<Info> onStateIKSubject;
};
