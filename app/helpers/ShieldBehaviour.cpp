/*
 * Finds the Image on its own object in Awake and switches only its enabled flag, leaving the
 * object itself active.
 */
#include "app/helpers/ShieldBehaviour.h"

void ShieldBehaviour::Awake() {
    image = GetComponent<platform::ui::Image>();
}

void ShieldBehaviour::Start() {
    Off();
}

void ShieldBehaviour::On() {
    if (platform::ui::Image* target = image.Get()) target->SetEnabled(true);
}

void ShieldBehaviour::Off() {
    if (platform::ui::Image* target = image.Get()) target->SetEnabled(false);
}
