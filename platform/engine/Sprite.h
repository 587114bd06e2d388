#pragma once

#include <glm/vec2.hpp>
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Texture2D.h"

namespace platform::engine {

// A rectangle of a texture shown as a flat picture, measured in scene units by pixelsPerUnit.
class Sprite : public Object {
  public:
    // `rect` in texture pixels; `pivot` normalised to the rect (0.5, 0.5 is its centre).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit);

    const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
    const Rect& GetRect() const { return rect_; }
    glm::vec2 Pivot() const { return pivot_ * rect_.Size(); }  // in pixels from the rect's lower-left corner
    glm::vec2 NormalizedPivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }

    // Local bounds in scene units, with the pivot at the origin.
    glm::vec2 BoundsSize() const { return rect_.Size() / pixelsPerUnit_; }
    glm::vec2 BoundsCenter() const { return (rect_.Size() * 0.5f - Pivot()) / pixelsPerUnit_; }

    // Texture coordinates of the rect's lower-left and upper-right corners.
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;

  private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    glm::vec2 pivot_;
    float pixelsPerUnit_;
};

}  // namespace platform::engine
