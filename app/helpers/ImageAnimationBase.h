#pragma once

#include "app/helpers/Animation2DBase.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

// A frame-by-frame animation on the UI image of its object: what AnimationImage and AnimationUi share.
class ImageAnimationBase : public Animation2DBase {
  public:
    platform::engine::Handle<platform::ui::Image> image;

  protected:
    void TakeTarget() override { image = GetComponent<platform::ui::Image>(); }
    bool HasTarget() const override { return static_cast<bool>(image); }
    void ShowOnTarget(const std::shared_ptr<platform::engine::Sprite>& sprite) override {
        image->SetSprite(sprite);
    }
};
