#pragma once

#include <memory>

#include "platform/engine/Rect.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

// A sprite drawn in the element's rectangle, whole or partly filled.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const std::shared_ptr<engine::Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite) { sprite_ = std::move(sprite); }

    Type GetType() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // Which end the fill starts from: for horizontal 0 left, 1 right; for vertical 0 bottom, 1 top.
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    // 0..1; values outside are clamped.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    // The sprite keeps its proportions inside the rectangle (centred, as large as fits).
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }
    // Sizes the rectangle to the sprite's pixels, at the canvas's reference pixels per unit.
    void SetNativeSize();

    // Hits count only where the sprite's alpha is at least this; 0 takes the whole rectangle.
    float AlphaHitTestMinimumThreshold() const { return alphaHitThreshold_; }
    void SetAlphaHitTestMinimumThreshold(float threshold) { alphaHitThreshold_ = threshold; }

    // The part of the rectangle (local space) the sprite is drawn in.
    engine::Rect DrawingRect() const;

    bool IsHitAt(glm::vec2 localPoint) const override;

  private:
    std::shared_ptr<engine::Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
    float alphaHitThreshold_ = 0.0f;
};

}  // namespace platform::ui
