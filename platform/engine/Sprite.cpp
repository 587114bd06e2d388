/*
 * Checks a texture rectangle once, at construction, and later turns it into texture coordinates by
 * dividing by the texture's size.
 */
#include "platform/engine/Sprite.h"

#include <stdexcept>
#include <utility>

namespace platform::engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot,
                                       float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {
    if (!texture_) throw std::invalid_argument("Sprite.Create: no texture");
    // Negated so that NaN is refused along with zero and negatives; the bounds getters divide by
    // this value.
    if (!(pixelsPerUnit_ > 0.0f))
        throw std::invalid_argument("Sprite.Create: pixelsPerUnit must be positive");
    const Rect whole(0.0f, 0.0f, static_cast<float>(texture_->Width()),
                     static_cast<float>(texture_->Height()));
    // Edges may touch the texture's: on a 256-pixel-wide texture, x = 156 with width 100 passes
    // and x = 157 throws.
    if (rect_.width <= 0.0f || rect_.height <= 0.0f || rect_.x < 0.0f || rect_.y < 0.0f ||
        rect_.XMax() > whole.XMax() || rect_.YMax() > whole.YMax()) {
        throw std::invalid_argument("Sprite.Create: the rectangle must lie within the texture");
    }
    SetName(texture_->Name());
}

// With a 200-pixel-wide texture and a rect from x = 50 to 150, UvMin().x is 0.25 and UvMax().x is
// 0.75.
glm::vec2 Sprite::UvMin() const {
    return {rect_.x / static_cast<float>(texture_->Width()),
            rect_.y / static_cast<float>(texture_->Height())};
}

glm::vec2 Sprite::UvMax() const {
    return {rect_.XMax() / static_cast<float>(texture_->Width()),
            rect_.YMax() / static_cast<float>(texture_->Height())};
}

}  // namespace platform::engine
