/*
 * Tracks whether the held mesh is shared or private: ownMesh_ tells Mesh() if it must copy first,
 * and both setters update it together with the pointer.
 */
#include "platform/engine/MeshFilter.h"

namespace platform::engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownMesh_ = false;
}

std::shared_ptr<engine::Mesh> MeshFilter::Mesh() {
    if (!ownMesh_) {
        mesh_ = mesh_ ? std::make_shared<engine::Mesh>(*mesh_) : std::make_shared<engine::Mesh>();
        ownMesh_ = true;
    }
    return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<engine::Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Null counts as not owned, so the next Mesh() call creates an empty mesh.
    ownMesh_ = mesh_ != nullptr;
}

}  // namespace platform::engine
