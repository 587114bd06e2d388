/*
 * Passes the whole owning object to Destroy, so its sibling components go too.
 */
#include "app/artrack/DisableAR.h"

#include "platform/engine/GameObject.h"

void DisableAR::Start() {
    platform::engine::Object::Destroy(GameObject());
}
