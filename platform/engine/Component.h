#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"

namespace platform::engine {

class GameObject;
class Transform;
class World;

// Something attached to a scene object. Its object owns it; others hold Handle<T>.
//
// Lifecycle, all on the main thread:
//   Awake       once, when it is added to an active object (or when its object first becomes active;
//               inside a BuildScope, when the outermost scope ends);
//   OnEnable    each time it becomes enabled on an active object;
//   Start       once, in the frame loop's Start phase, before its first Update;
//   Update / LateUpdate   every frame while it is enabled on an active object, in creation order;
//   OnDisable   each time it stops being enabled on an active object (also before destruction);
//   OnDestroy   once, when it is destroyed (only if it was woken).
// A hook that throws is logged; the frame goes on.
//
// Inside a subclass the member functions GameObject() and Transform() hide the class names:
// write engine::GameObject / engine::Transform (or auto) for the types there.
class Component : public Object {
public:
    ~Component() override;

    engine::GameObject* GameObject() const { return gameObject_; }
    engine::Transform* Transform() const;

    // Enabled on an object that is active in the hierarchy (and its OnEnable has run).
    bool IsActiveAndEnabled() const { return on_ && IsAlive(); }
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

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

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Behaviours can be switched off; other components always count as enabled.
    bool enabled_ = true;

private:
    friend class World;
    friend class engine::GameObject;

    void Kill() { MarkDestroyed(); }

    static constexpr std::size_t kNotRegistered = static_cast<std::size_t>(-1);

    engine::GameObject* gameObject_ = nullptr;
    std::size_t registryIndex_ = kNotRegistered;
    bool awoken_ = false;
    bool on_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool awakePending_ = false;
    bool destroying_ = false;
    bool inGraveyard_ = false;
};

}  // namespace platform::engine
