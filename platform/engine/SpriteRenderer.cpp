/*
 * Turns a sprite into textured quads around its pivot. LocalRect settles the unflipped rectangle
 * for the draw mode; Bounds and GetGeometry both start from it and then mirror it. GetGeometry
 * lays one quad, or a grid when tiled, into member vectors that it refills.
 */
#include "platform/engine/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Transform.h"

namespace platform::engine {
namespace {

// Enough tiles for any sensible layout; more would only burn time.
constexpr int kMaxTilesPerSide = 64;

}  // namespace

std::shared_ptr<engine::Material> SpriteRenderer::DefaultMaterial() {
    static std::shared_ptr<engine::Material>* material = [] {
        auto* created = new std::shared_ptr<engine::Material>();
        // The slot itself lives on; the reset empties it, so the next call builds a new material.
        FrameLoop::Get().OnReset([created] { created->reset(); });
        return created;
    }();
    if (!*material) {
        *material = std::make_shared<engine::Material>(kDefaultShader);
        (*material)->SetBlendMode(BlendMode::Transparent);
    }
    return *material;
}

SpriteRenderer::SpriteRenderer() {
    SetSharedMaterial(DefaultMaterial());
}

glm::vec2 SpriteRenderer::Size() const {
    // One negative component is enough to fall back to the sprite's size. Zero counts as set and
    // leaves nothing to draw in the Sliced and Tiled modes.
    if (size_.x >= 0.0f && size_.y >= 0.0f) return size_;
    return sprite_ ? sprite_->BoundsSize() : glm::vec2(0.0f);
}

// Needs a sprite; both callers check first. For 200 x 100 pixels at 100 per unit with a centred
// pivot, Simple gives size (2, 1) and origin (-1, -0.5).
void SpriteRenderer::LocalRect(glm::vec2& origin, glm::vec2& size) const {
    if (drawMode_ == SpriteDrawMode::Simple) {
        size = sprite_->BoundsSize();
        origin = -sprite_->Pivot() / sprite_->PixelsPerUnit();
    } else {
        size = Size();
        origin = -sprite_->NormalizedPivot() * size;
    }
}

engine::Bounds SpriteRenderer::Bounds() const {
    if (!sprite_) return engine::Bounds(Transform()->Position(), glm::vec3(0.0f));
    glm::vec2 origin, size;
    LocalRect(origin, size);
    engine::Bounds local;
    const glm::vec2 flip(flipX_ ? -1.0f : 1.0f, flipY_ ? -1.0f : 1.0f);
    const glm::vec2 a = origin * flip, b = (origin + size) * flip;
    // Mirroring can swap the corners, so they are sorted again: 0..2 flipped becomes -2..0.
    local.SetMinMax(glm::vec3(glm::min(a, b), 0.0f), glm::vec3(glm::max(a, b), 0.0f));
    return local.Transformed(Transform()->LocalToWorldMatrix());
}

bool SpriteRenderer::GetGeometry(Geometry& out, const engine::Material& /*material*/) {
    if (!sprite_) return false;
    glm::vec2 origin, size;
    LocalRect(origin, size);
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return false;

    const glm::vec2 uvMin = sprite_->UvMin(), uvMax = sprite_->UvMax();
    const glm::vec2 tile = drawMode_ == SpriteDrawMode::Tiled ? sprite_->BoundsSize() : size;
    // Size 2.5 over tiles of 1 gives 3 columns; the small bias keeps rounding noise such as
    // 3.00001 from adding a sliver. Outside Tiled the ratio is 1, hence a single quad.
    const int columns = std::clamp(static_cast<int>(std::ceil(size.x / tile.x - 1e-4f)), 1, kMaxTilesPerSide);
    const int rows = std::clamp(static_cast<int>(std::ceil(size.y / tile.y - 1e-4f)), 1, kMaxTilesPerSide);
    const glm::vec2 flip(flipX_ ? -1.0f : 1.0f, flipY_ ? -1.0f : 1.0f);

    positions_.clear();
    uvs_.clear();
    indices_.clear();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const glm::vec2 lo = origin + tile * glm::vec2(column, row);
            // In that 2.5 case, measured from the origin, the last column runs from 2 to 2.5, so
            // shown.x is 0.5 and half the sprite's width is mapped.
            const glm::vec2 hi = glm::min(lo + tile, origin + size);
            // A cut tile shows the matching part of the sprite.
            const glm::vec2 shown = (hi - lo) / tile;
            const glm::vec2 uvHi = uvMin + (uvMax - uvMin) * shown;
            const int base = static_cast<int>(positions_.size());
            positions_.emplace_back(glm::vec2(lo.x, lo.y) * flip, 0.0f);
            positions_.emplace_back(glm::vec2(hi.x, lo.y) * flip, 0.0f);
            positions_.emplace_back(glm::vec2(lo.x, hi.y) * flip, 0.0f);
            positions_.emplace_back(glm::vec2(hi.x, hi.y) * flip, 0.0f);
            uvs_.emplace_back(uvMin.x, uvMin.y);
            uvs_.emplace_back(uvHi.x, uvMin.y);
            uvs_.emplace_back(uvMin.x, uvHi.y);
            uvs_.emplace_back(uvHi.x, uvHi.y);
            // Corners are numbered lower-left, lower-right, upper-left, upper-right. With x to the
            // right and y up both triangles run clockwise; flipping a single axis reverses that.
            indices_.insert(indices_.end(), {base, base + 3, base + 1, base + 3, base, base + 2});
        }
    }
    out.positions = positions_;
    out.uvs = uvs_;
    out.indices = indices_;
    out.colors = {};
    out.color = color_;
    out.texture = sprite_->GetTexture().get();
    return true;
}

}  // namespace platform::engine
