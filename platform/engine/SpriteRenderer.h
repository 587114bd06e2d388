#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Renderer.h"
#include "platform/engine/Sprite.h"

namespace platform::engine {

// Simple: the sprite at its own size. Sliced: stretched to Size (sprites have no borders here).
// Tiled: repeated at its own size across Size, the last row and column cut off.
enum class SpriteDrawMode { Simple, Sliced, Tiled };

// Draws a sprite as a flat picture in its object's XY plane, facing -Z, with the sprite's pivot at the
// object's origin, tinted by Color. It starts with the shared transparent sprite material.
class SpriteRenderer : public Renderer {
public:
    static constexpr const char* kDefaultShader = "Sprites/Default";
    // The material every new sprite renderer starts with (one per run of the loop).
    static std::shared_ptr<engine::Material> DefaultMaterial();

    SpriteRenderer();

    const std::shared_ptr<engine::Sprite>& Sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite) { sprite_ = std::move(sprite); }
    engine::Color Color() const { return color_; }
    void SetColor(const engine::Color& color) { color_ = color; }
    // Mirrors the picture about the pivot.
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool FlipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }

    SpriteDrawMode DrawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
    // In scene units; drawn in the Sliced and Tiled modes. Starts as the sprite's size when one is set.
    glm::vec2 Size() const;
    void SetSize(glm::vec2 size) { size_ = size; }

    engine::Bounds Bounds() const override;
    bool GetGeometry(Geometry& out, const engine::Material& material) override;

private:
    // Local rectangle of the whole picture: lower-left corner and size.
    void LocalRect(glm::vec2& origin, glm::vec2& size) const;

    std::shared_ptr<engine::Sprite> sprite_;
    engine::Color color_ = engine::Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    glm::vec2 size_{-1.0f};  // negative: not set

    std::vector<glm::vec3> positions_;
    std::vector<glm::vec2> uvs_;
    std::vector<int> indices_;
};

}  // namespace platform::engine
