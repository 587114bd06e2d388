/*
 * Builds and searches the object tree. A parent's Transform owns its child objects and a scene
 * owns its roots, so Create hands the new object to one of them and returns a plain pointer.
 * Changes to the tree, the active flag or the component list are reported to World after the links
 * are in place. The static searches share WalkScenes, which visits objects parent first until the
 * visitor returns true.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <functional>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace platform::engine {
namespace {

// Depth-first over live objects; an inactive object hides its subtree unless includeInactive.
void Walk(GameObject* object, bool includeInactive, const std::function<bool(GameObject*)>& visit,
          bool& stop) {
    if (stop || !object->IsAlive() || (!includeInactive && !object->ActiveInHierarchy())) return;
    if (visit(object)) {
        stop = true;
        return;
    }
    Transform* transform = object->Transform();
    // The stop flag is shared by the whole recursion, so a hit deep in one branch also ends the
    // loops of the callers above it.
    for (int i = 0; i < transform->ChildCount() && !stop; ++i) {
        Walk(transform->GetChild(i)->GameObject(), includeInactive, visit, stop);
    }
}

// Loaded scenes in load order, then the surviving scene. `visit` returns true to stop.
void WalkScenes(bool includeInactive, const std::function<bool(GameObject*)>& visit) {
    World& world = World::Get();
    std::vector<Scene*> scenes;
    for (const auto& scene : world.Scenes()) {
        if (scene->IsLoaded()) scenes.push_back(scene.get());
    }
    scenes.push_back(world.PersistentScene());
    bool stop = false;
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            Walk(root, includeInactive, visit, stop);
            if (stop) return;
        }
    }
}

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto transform = std::make_unique<engine::Transform>();
    transform->gameObject_ = this;
    transform->SetName(Name());
    transform_ = transform.get();
    // The Transform takes slot 0, and ReplaceTransform relies on finding it there.
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components from last to first, so the Transform outlives them all.
    if (transform_) transform_->children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, engine::Transform* parent) {
    World& world = World::Get();
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    // Taken before the unique_ptr is moved away, since the object is still needed for the report
    // and the return value.
    GameObject* raw = object.get();
    if (parent && !parent->IsAlive()) {
        Log::Error("GameObject '" + raw->Name() + "' was asked for a destroyed parent; it is made a root");
        parent = nullptr;
    }
    if (parent) {
        // Both directions are linked before World is told, so it sees the object already in its
        // place.
        raw->transform_->parent_ = parent;
        parent->children_.push_back(std::move(object));
        world.HierarchyChanged(*raw);
    } else {
        world.AddRoot(*world.SceneForNewRoot(), std::move(object));
    }
    return raw;
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Create(std::move(name), parent ? parent->Transform() : nullptr);
}

engine::Scene* GameObject::Scene() const {
    // The scene is read from the root alone, so a child climbs its parents to reach it.
    const engine::Transform* at = transform_;
    while (at->Parent()) at = at->Parent();
    return at->GameObject()->scene_;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Layer " + std::to_string(layer) + " for '" + Name() + "' is outside 0..31");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    // Setting the current value again returns here, so it causes no second hierarchy update.
    if (activeSelf_ == active || !IsAlive()) return;
    activeSelf_ = active;
    World::Get().HierarchyChanged(*this);
}

bool GameObject::CanAdd() const {
    // During a world reset the refusal is silent; for a destroyed object it is logged.
    // AddComponent returns null in both cases.
    if (World::Get().Resetting()) return false;
    if (!IsAlive() || destroying_) {
        Log::Error("A component cannot be added to the destroyed object '" + Name() + "'");
        return false;
    }
    return true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner and name are set first, so ComponentAdded receives a component that can already
    // reach its object.
    raw->gameObject_ = this;
    raw->SetName(Name());  // a component goes by its object's name
    components_.push_back(std::move(component));
    World::Get().ComponentAdded(*raw);
}

void GameObject::ReplaceTransform(std::unique_ptr<engine::Transform> replacement) {
    engine::Transform* old = transform_;
    replacement->gameObject_ = this;
    replacement->SetName(Name());
    replacement->localPosition_ = old->localPosition_;
    replacement->localRotation_ = old->localRotation_;
    replacement->localScale_ = old->localScale_;
    replacement->parent_ = old->parent_;
    replacement->children_ = std::move(old->children_);
    // The children still point at the old Transform, which is freed when slot 0 is overwritten
    // below, so they must be redirected before that. The parent needs no change: its list holds
    // the GameObject, not the Transform.
    for (auto& child : replacement->children_) child->transform_->parent_ = replacement.get();
    transform_ = replacement.get();
    components_[0] = std::move(replacement);
}

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
    std::vector<GameObject*> all;
    WalkScenes(includeInactive, [&](GameObject* object) {
        all.push_back(object);
        return false;
    });
    return all;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    // A plain name matches at any depth, and the first active object in walk order wins.
    if (nameOrPath.find('/') == std::string_view::npos) {
        GameObject* found = nullptr;
        WalkScenes(false, [&](GameObject* object) {
            if (object->Name() != nameOrPath) return false;
            found = object;
            return true;
        });
        return found;
    }
    std::string_view path = nameOrPath;
    // "/Canvas/Popup/Title" becomes root name "Canvas" and rest "Popup/Title". "Canvas/" and
    // "/Canvas" both leave the rest empty, which selects the root itself. The path holds at least
    // one '/', so front() has a character to read.
    if (path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    GameObject* found = nullptr;
    WalkScenes(false, [&](GameObject* object) {
        if (object->Transform()->Parent()) return false;  // roots only
        if (object->Name() != rootName) return false;
        if (rest.empty()) {
            found = object;
            return true;
        }
        engine::Transform* at = object->Transform()->Find(rest);
        // An inactive or missing target does not end the search: another root of the same name may
        // still hold an active one.
        if (at && at->GameObject()->ActiveInHierarchy()) {
            found = at->GameObject();
            return true;
        }
        return false;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    WalkScenes(false, [&](GameObject* object) {
        if (!object->CompareTag(tag)) return false;
        found = object;
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    WalkScenes(false, [&](GameObject* object) {
        if (object->CompareTag(tag)) found.push_back(object);
        return false;
    });
    return found;
}

}  // namespace platform::engine
