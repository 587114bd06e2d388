/*
 * Works out where a sprite sits in its rectangle and whether a point hits it. DrawingRect shrinks
 * the rectangle to the sprite's proportions when asked to, and IsHitAt maps a local point through
 * that same result to a texel, so the two agree. The fill settings play no part in either.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    RectTransform* rect = Rect();
    if (!sprite_ || !rect) return;
    float referencePpu = 100.0f;
    if (Canvas* canvas = GetCanvas()) {
        if (auto* scaler = canvas->RootCanvas()->GetComponent<CanvasScaler>()) {
            referencePpu = scaler->ReferencePixelsPerUnit();
        }
    }
    // A sprite at 200 pixels per unit against a reference of 100 gives 2, so 64 by 64 pixels
    // become a size of 32 by 32. Without a canvas scaler the reference stays 100.
    const float pixelsPerUnit = sprite_->PixelsPerUnit() / referencePpu;
    rect->SetSize(sprite_->GetRect().Size() / (pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f));
}

engine::Rect Image::DrawingRect() const {
    const RectTransform* rect = Rect();
    if (!rect) return {};
    engine::Rect r = rect->GetRect();
    if (!preserveAspect_ || !sprite_) return r;
    const glm::vec2 spriteSize = sprite_->GetRect().Size();
    if (spriteSize.x <= 0.0f || spriteSize.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    const float spriteAspect = spriteSize.x / spriteSize.y;
    const float rectAspect = r.width / r.height;
    // A sprite wider in shape than the rectangle keeps the full width: 200 by 100 in a 100 by 100
    // rectangle gets height 50 and moves up by 25.
    if (spriteAspect > rectAspect) {
        const float height = r.width / spriteAspect;
        return {r.x, r.y + (r.height - height) * 0.5f, r.width, height};
    }
    const float width = r.height * spriteAspect;
    return {r.x + (r.width - width) * 0.5f, r.y, width, r.height};
}

bool Image::IsHitAt(glm::vec2 localPoint) const {
    if (alphaHitThreshold_ <= 0.0f) return true;
    if (!sprite_ || !sprite_->GetTexture()) return true;
    const engine::Rect drawn = DrawingRect();
    if (drawn.width <= 0.0f || drawn.height <= 0.0f) return false;
    const float u = (localPoint.x - drawn.x) / drawn.width;
    const float v = (localPoint.y - drawn.y) / drawn.height;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return false;
    const engine::Rect source = sprite_->GetRect();
    const engine::Texture2D& texture = *sprite_->GetTexture();
    // At u = 1 the position is one texel past the edge, so a source from x 32 with width 16 gives
    // 48, which is clamped to 47.
    const int x = std::clamp(static_cast<int>(std::floor(source.x + u * source.width)),
                             static_cast<int>(source.x), static_cast<int>(std::ceil(source.XMax())) - 1);
    const int y = std::clamp(static_cast<int>(std::floor(source.y + v * source.height)),
                             static_cast<int>(source.y), static_cast<int>(std::ceil(source.YMax())) - 1);
    return texture.GetPixel(x, y).a >= alphaHitThreshold_;
}

}  // namespace platform::ui
