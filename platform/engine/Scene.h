#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace platform::engine {

class GameObject;

// A loaded scene: the owner of its root objects. Made and ended by SceneManager; a pointer to
// one is valid while it is loaded (hold a Handle<Scene> to find out).
class Scene final : public Object {
public:
    ~Scene() override;

    bool IsLoaded() const { return loaded_; }
    // The scene that survives scene changes (see Object::DontDestroyOnLoad).
    bool IsPersistent() const { return persistent_; }
    // Live roots in sibling order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

private:
    friend class World;
    friend class SceneManager;
    friend class Transform;

    explicit Scene(std::string name) : Object(std::move(name)) {}

    std::vector<std::unique_ptr<GameObject>> roots_;
    bool loaded_ = false;
    bool persistent_ = false;
};

}  // namespace platform::engine
