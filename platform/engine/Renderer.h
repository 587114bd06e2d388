#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Material.h"

namespace platform::engine {

class Texture;

// Base of the components that cameras draw: a material slot and a sorting order. Enabled renderers
// on active objects are drawn by every camera whose culling mask holds their object's layer.
//
// Material slot: SharedMaterial is the asset as assigned (shared with others). Material() gives this
// renderer its own copy on first use and from then on that copy; SharedMaterial then answers the copy
// too. SetMaterial installs a material as this renderer's own; SetSharedMaterial goes back to a
// shared one.
class Renderer : public Behaviour {
public:
    ~Renderer() override;

    std::shared_ptr<engine::Material> SharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<engine::Material> material);
    // Null while there is no material at all.
    std::shared_ptr<engine::Material> Material();
    void SetMaterial(std::shared_ptr<engine::Material> material);
    bool HasOwnMaterial() const { return ownMaterial_; }

    // Among transparent draws, lower orders are drawn first (further back).
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // The world-space box around what it draws (empty at the object's position when it draws nothing).
    virtual engine::Bounds Bounds() const = 0;

    // What one draw of this renderer is made of, in its object's local space. Spans stay valid until
    // the renderer or its mesh changes. Empty uvs read (0, 0); empty colours read `color`.
    struct Geometry {
        std::span<const glm::vec3> positions;
        std::span<const int> indices;
        std::span<const glm::vec2> uvs;
        std::span<const engine::Color> colors;
        engine::Color color = engine::Color::White();
        const Texture* texture = nullptr;  // overrides the material's main texture when set
    };
    // False when there is nothing to draw. `material` is the one the draw uses (for its uv channel).
    virtual bool GetGeometry(Geometry& out, const engine::Material& material) = 0;

    // Enabled renderers on active objects, in the order they were enabled.
    static std::vector<Renderer*> ActiveRenderers();

protected:
    Renderer() = default;
    void OnEnable() final;
    void OnDisable() final;

private:
    std::shared_ptr<engine::Material> material_;
    bool ownMaterial_ = false;
    int sortingOrder_ = 0;
};

}  // namespace platform::engine
