#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"

namespace platform::engine {

// What an editor would call a prefab: a builder that makes a fresh object tree each time.
// The builder makes one root with GameObject::Create (no parent) and returns it; its local
// placement is the template's placement.
class Template {
public:
    using Builder = std::function<GameObject*()>;

    Template() = default;
    explicit Template(Builder builder) : builder_(std::make_shared<Builder>(std::move(builder))) {}
    Template(std::string name, Builder builder)
        : name_(std::move(name)), builder_(std::make_shared<Builder>(std::move(builder))) {}

    const std::string& Name() const { return name_; }
    explicit operator bool() const { return builder_ && *builder_; }

    // A new tree under `parent` (null: a root of the scene being loaded, else the active scene).
    // It keeps the template's local placement under the parent, or with worldPositionStays its
    // world placement. Awake and OnEnable run once the whole tree is placed.
    // Null (with an error line) when the template is empty or its builder made nothing.
    GameObject* Instantiate(engine::Transform* parent = nullptr, bool worldPositionStays = false) const;
    // A new tree at a world position and rotation.
    GameObject* Instantiate(glm::vec3 position, glm::quat rotation,
                            engine::Transform* parent = nullptr) const;

private:
    GameObject* Build() const;

    std::string name_;
    std::shared_ptr<Builder> builder_;
};

inline GameObject* Instantiate(const Template& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return original.Instantiate(parent, worldPositionStays);
}

// The clone's first component of type T (searching its tree), for templates made around one.
template <class T>
T* Instantiate(const Template& original, Transform* parent = nullptr, bool worldPositionStays = false) {
    GameObject* clone = original.Instantiate(parent, worldPositionStays);
    return clone ? clone->GetComponentInChildren<T>(true) : nullptr;
}

}  // namespace platform::engine
