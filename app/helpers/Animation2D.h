/*
 * Supplies the sprite renderer as the drawing target for the stepping logic in Animation2DBase.
 */
#pragma once

#include "app/helpers/Animation2DBase.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"

// A frame-by-frame animation on the 2D sprite renderer of its object.
class Animation2D : public Animation2DBase {
  public:
    platform::engine::Handle<platform::engine::SpriteRenderer> spriteRenderer;

  protected:
    // Runs from the base's Start and replaces whatever was assigned to spriteRenderer before.
    void TakeTarget() override { spriteRenderer = GetComponent<platform::engine::SpriteRenderer>(); }
    bool HasTarget() const override { return static_cast<bool>(spriteRenderer); }
    // Uses the renderer unchecked; the base asks HasTarget first.
    void ShowOnTarget(const std::shared_ptr<platform::engine::Sprite>& sprite) override {
        spriteRenderer->SetSprite(sprite);
    }
};
