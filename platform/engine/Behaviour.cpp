/*
 * Passes enabling and disabling on to the World with the component.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/World.h"

namespace platform::engine {

void Behaviour::SetEnabled(bool enabled) {
    World::Get().SetEnabled(*this, enabled);
}

}  // namespace platform::engine
