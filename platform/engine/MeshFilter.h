#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"

namespace platform::engine {

// Holds the mesh that a MeshRenderer on the same object draws.
// SharedMesh is the asset as assigned (shared with others). Mesh() gives this object its own copy on
// first use (an empty mesh when there is none) and from then on that copy; SharedMesh then answers the
// copy too, so edits through Mesh() never reach the asset.
class MeshFilter : public Component {
public:
    std::shared_ptr<engine::Mesh> SharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh);
    std::shared_ptr<engine::Mesh> Mesh();
    // Installs a mesh as this object's own.
    void SetMesh(std::shared_ptr<engine::Mesh> mesh);
    bool HasOwnMesh() const { return ownMesh_; }

private:
    std::shared_ptr<engine::Mesh> mesh_;
    bool ownMesh_ = false;
};

}  // namespace platform::engine
