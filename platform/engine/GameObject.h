#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

class Scene;

// A node of a scene: a name, a tag, a layer, an active flag, a Transform and components.
// Made by Create (owned by its parent, or as a root by its scene) and ended by Object::Destroy.
class GameObject final : public Object {
public:
    static constexpr const char* kDefaultName = "New Game Object";
    static constexpr const char* kUntagged = "Untagged";
    static constexpr int kLayerCount = 32;

    // A new active object under `parent`, or a root of the scene being loaded or else the
    // active scene. The returned pointer is owned by the engine; keep a Handle to it.
    static GameObject* Create(std::string name = kDefaultName, engine::Transform* parent = nullptr);
    static GameObject* Create(std::string name, GameObject* parent);
    ~GameObject() override;

    engine::Transform* Transform() const { return transform_; }
    // The scene that holds this object's root.
    engine::Scene* Scene() const;

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; others are refused with an error line

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable or disable hooks of every object whose hierarchy state changes.
    void SetActive(bool active);

    // Adds a component built from `args`. A component deriving from Transform replaces the
    // object's Transform, keeping its placement and children (handles to the old one test false).
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    // Queries see live components only. "InChildren" includes this object and searches
    // depth-first in sibling order; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Searches active objects of every loaded scene (and the surviving scene).
    // A name with '/' is a path from a root object ("Canvas/Popup").
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Every active object of the loaded scenes, depth-first (includeInactive: all live ones).
    static std::vector<GameObject*> AllObjects(bool includeInactive = false);

private:
    friend class World;
    friend class engine::Transform;

    explicit GameObject(std::string name);
    void Kill() { MarkDestroyed(); }
    bool CanAdd() const;
    void Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<engine::Transform> replacement);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::vector<std::unique_ptr<Component>> components_;
    engine::Transform* transform_ = nullptr;
    engine::Scene* scene_ = nullptr;  // set on roots
    std::string tag_ = kUntagged;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool inGraveyard_ = false;
};

// Components of type T on active objects of the loaded scenes (disabled ones included).
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* object : GameObject::AllObjects(includeInactive)) {
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> all;
    for (GameObject* object : GameObject::AllObjects(includeInactive)) {
        for (T* found : object->GetComponents<T>()) all.push_back(found);
    }
    return all;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    if (!CanAdd()) return nullptr;
    if constexpr (std::is_base_of_v<engine::Transform, T>) {
        if (T* existing = dynamic_cast<T*>(transform_)) return existing;
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        ReplaceTransform(std::move(component));
        return raw;
    } else {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components_) {
        if (!component->IsAlive()) continue;
        if (T* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (!component->IsAlive()) continue;
        if (T* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!IsAlive() || (!includeInactive && !activeInHierarchy_)) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (int i = 0; i < transform_->ChildCount(); ++i) {
        if (T* found = transform_->GetChild(i)->GameObject()->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!IsAlive() || (!includeInactive && !activeInHierarchy_)) return;
    for (T* found : GetComponents<T>()) out.push_back(found);
    for (int i = 0; i < transform_->ChildCount(); ++i) {
        transform_->GetChild(i)->GameObject()->CollectInChildren<T>(out, includeInactive);
    }
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren<T>(found, includeInactive);
    return found;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const engine::Transform* at = transform_; at; at = at->Parent()) {
        const GameObject* object = at->GameObject();
        if (!object->IsAlive() || (!includeInactive && !object->activeInHierarchy_)) continue;
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace platform::engine
