/*
 * Gives the renderer base its world bounds and its drawable geometry, both taken from the held
 * mesh.
 */
#include "platform/engine/SkinnedMeshRenderer.h"

#include "platform/engine/Transform.h"

namespace platform::engine {

engine::Bounds SkinnedMeshRenderer::Bounds() const {
    // No mesh: a zero-size box at the object's position.
    if (!mesh_) return engine::Bounds(Transform()->Position(), glm::vec3(0.0f));
    return mesh_->Bounds().Transformed(Transform()->LocalToWorldMatrix());
}

bool SkinnedMeshRenderer::GetGeometry(Geometry& out, const engine::Material& material) {
    if (!mesh_ || mesh_->Triangles().empty()) return false;
    out.positions = mesh_->Vertices();
    out.indices = mesh_->Triangles();
    // The material chooses which UV channel is handed out.
    out.uvs = mesh_->GetUVs(material.UvChannel());
    out.colors = mesh_->Colors();
    return true;
}

}  // namespace platform::engine
