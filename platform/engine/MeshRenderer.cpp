/*
 * Looks up the mesh through the object's MeshFilter on each call and stores nothing, so bounds and
 * geometry follow a swapped mesh at once.
 */
#include "platform/engine/MeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/Transform.h"

namespace platform::engine {
namespace {

const Mesh* MeshOf(const Component& renderer) {
    const MeshFilter* filter = renderer.GetComponent<MeshFilter>();
    return filter ? filter->SharedMesh().get() : nullptr;
}

}  // namespace

engine::Bounds MeshRenderer::Bounds() const {
    const Mesh* mesh = MeshOf(*this);
    // Without a mesh the result is a zero-size box at the object's position.
    if (!mesh) return engine::Bounds(Transform()->Position(), glm::vec3(0.0f));
    return mesh->Bounds().Transformed(Transform()->LocalToWorldMatrix());
}

bool MeshRenderer::GetGeometry(Geometry& out, const engine::Material& material) {
    const Mesh* mesh = MeshOf(*this);
    // On false, out is left as the caller passed it.
    if (!mesh || mesh->Triangles().empty()) return false;
    out.positions = mesh->Vertices();
    out.indices = mesh->Triangles();
    // The material picks the channel; one that was never filled gives empty uvs, and the draw
    // still goes ahead.
    out.uvs = mesh->GetUVs(material.UvChannel());
    out.colors = mesh->Colors();
    return true;
}

}  // namespace platform::engine
