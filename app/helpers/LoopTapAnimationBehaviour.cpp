/*
 * Takes the first animator found below its children at start and sets the trigger on it in each
 * update.
 */
#include "app/helpers/LoopTapAnimationBehaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

void LoopTapAnimationBehaviour::Start() {
    // Descendants only: an animator on this object itself does not count.
    auto* transform = Transform();
    // Children are searched in order, each with its own subtree, and the search ends at the first
    // hit.
    for (int i = 0; i < transform->ChildCount(); ++i) {
        if (auto* found =
                transform->GetChild(i)->GameObject()->GetComponentInChildren<platform::engine::Animator>()) {
            animator = found;
            return;
        }
    }
}

void LoopTapAnimationBehaviour::Update() {
    // Does nothing while the handle is empty.
    if (platform::engine::Animator* target = animator.Get()) target->SetTrigger(kTrigger);
}
