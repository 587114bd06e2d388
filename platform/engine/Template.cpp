/*
 * Runs a template's builder and places the resulting root, turning a failed build into an error
 * line and a null result.
 */
#include "platform/engine/Template.h"

#include <exception>

#include "platform/engine/BuildScope.h"
#include "platform/engine/Log.h"

namespace platform::engine {

GameObject* Template::Build() const {
    // Covers both a default-constructed template and one holding an empty function.
    if (!*this) {
        Log::Error("Instantiate: the template '" + name_ + "' is empty");
        return nullptr;
    }
    GameObject* root = nullptr;
    try {
        root = (*builder_)();
    } catch (...) {
        Log::Error("Instantiate: the template '" + name_ +
                   "' failed: " + DescribeException(std::current_exception()));
        return nullptr;
    }
    if (!root || !root->IsAlive()) {
        Log::Error("Instantiate: the template '" + name_ + "' made no object");
        return nullptr;
    }
    return root;
}

GameObject* Template::Instantiate(engine::Transform* parent, bool worldPositionStays) const {
    // Opened before the build and closed on return, after placement, which holds Awake and
    // OnEnable back until then.
    BuildScope scope;
    GameObject* root = Build();
    if (root && parent) root->Transform()->SetParent(parent, worldPositionStays);
    return root;
}

GameObject* Template::Instantiate(glm::vec3 position, glm::quat rotation, engine::Transform* parent) const {
    BuildScope scope;
    GameObject* root = Build();
    if (!root) return nullptr;
    // Parent first: the pose set next is in world space, and attaching afterwards with false would
    // reread it as local.
    if (parent) root->Transform()->SetParent(parent, false);
    root->Transform()->SetPositionAndRotation(position, rotation);
    return root;
}

}  // namespace platform::engine
