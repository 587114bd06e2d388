/*
 * Disables the renderers on its own object as soon as it awakes.
 */
#include "platform/ar/TurnOffBehaviour.h"

#include "platform/engine/Renderer.h"

namespace platform::ar {

void TurnOffBehaviour::Awake() {
    for (engine::Renderer* renderer : GetComponents<engine::Renderer>()) renderer->SetEnabled(false);
}

}  // namespace platform::ar
