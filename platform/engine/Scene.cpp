/*
 * Lists a scene's live roots as raw pointers; the scene keeps ownership, and roots no longer alive
 * are skipped.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"

namespace platform::engine {

// Defined here because destroying roots_ needs the complete GameObject type.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& root : roots_) {
        if (root->IsAlive()) roots.push_back(root.get());
    }
    return roots;
}

}  // namespace platform::engine
