/*
 * Offers three pastel tints through one setter, which turns 0-255 channels into fractions, so 150
 * becomes about 0.588, with alpha 1. Without a renderer or material nothing happens.
 */
#include "app/artrack/RC_Change_Color.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"

void RC_Change_Color::Start() {
    ColorBlue();
}

void RC_Change_Color::ColorRed() {
    Tint(255, 150, 150);
}

void RC_Change_Color::ColorGreen() {
    Tint(150, 255, 150);
}

void RC_Change_Color::ColorBlue() {
    Tint(150, 150, 255);
}

void RC_Change_Color::Tint(int r, int g, int b) {
    auto* renderer = GetComponent<platform::engine::Renderer>();
    if (!renderer || !renderer->Material()) return;
    renderer->Material()->SetColor(platform::engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
}
