/*
 * Switches the active flag of the object behind the grass handle; an empty handle makes both
 * operations do nothing.
 */
#include "app/helpers/CowGrassController.h"

#include "platform/engine/GameObject.h"

void CowGrassController::ShowGrass() {
    if (platform::engine::Transform* target = grass.Get()) target->GameObject()->SetActive(true);
}

void CowGrassController::HideGrass() {
    if (platform::engine::Transform* target = grass.Get()) target->GameObject()->SetActive(false);
}
