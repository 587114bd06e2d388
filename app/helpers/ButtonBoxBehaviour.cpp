/*
 * Looks for the first direct child with a button in Awake, then in Start copies that button
 * object's own active flag to the box.
 */
#include "app/helpers/ButtonBoxBehaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

void ButtonBoxBehaviour::Awake() {
    auto* transform = Transform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        if (auto* found = transform->GetChild(i)->GameObject()->GetComponent<platform::ui::Button>()) {
            button = found;
            return;
        }
    }
}

// Copied once; without a button the box keeps its state.
void ButtonBoxBehaviour::Start() {
    if (platform::ui::Button* target = button.Get())
        GameObject()->SetActive(target->GameObject()->ActiveSelf());
}
