#pragma once

#include "platform/engine/Renderer.h"

namespace platform::engine {

// Draws the mesh of the MeshFilter on its object with its material, sampling the material's main
// texture through the material's uv channel.
class MeshRenderer : public Renderer {
public:
    engine::Bounds Bounds() const override;
    bool GetGeometry(Geometry& out, const engine::Material& material) override;
};

}  // namespace platform::engine
