#pragma once

#include <memory>

#include "platform/engine/Mesh.h"
#include "platform/engine/Renderer.h"

namespace platform::engine {

// A renderer that holds its own mesh (the models' renderer). There are no bones: the mesh is drawn as
// it is, placed by the object's transform.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> SharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    engine::Bounds Bounds() const override;
    bool GetGeometry(Geometry& out, const engine::Material& material) override;

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace platform::engine
