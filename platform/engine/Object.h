#pragma once

#include <memory>
#include <string>
#include <utility>

namespace platform::engine {

template <class T>
class Handle;

// Observes whether an Object is still alive. Outlives the object safely.
class AliveToken {
public:
    AliveToken() = default;
    explicit AliveToken(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
    bool Alive() const { return alive_ && *alive_; }
    explicit operator bool() const { return Alive(); }

private:
    std::shared_ptr<const bool> alive_;
};

// Base of scene objects, components and other engine-owned things that others refer to
// without owning. It is marked destroyed before its memory goes, so handles test false first.
class Object {
public:
    Object() = default;
    explicit Object(std::string name) : name_(std::move(name)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *alive_ = false; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool IsAlive() const { return *alive_; }
    AliveToken Token() const { return AliveToken(alive_); }

    // Scene objects and components: they answer false at once, their disable and destroy hooks run
    // now and their memory goes in the frame's DeferredDestroy phase. With a delay, all of that
    // happens once `delaySeconds` of scaled time have passed. Any other object is only marked
    // destroyed; its owner frees it. Null or already destroyed objects are ignored.
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    // As Destroy, but the memory goes now: never call it on an object whose hook is running.
    static void DestroyImmediate(Object* object);
    // Moves a root scene object (or the object of a component on a root) into the scene that
    // survives scene changes.
    static void DontDestroyOnLoad(Object* object);

    template <class T>
    static void Destroy(const Handle<T>& handle, float delaySeconds = 0.0f) {
        Destroy(handle.Get(), delaySeconds);
    }

protected:
    // Called by the engine when destruction begins; the object answers false from then on.
    void MarkDestroyed() { *alive_ = false; }

private:
    std::string name_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A non-owning handle that tests false once its object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}                                                             // NOLINT
    Handle(T* object) : ptr_(object), token_(object ? object->Token() : AliveToken()) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : ptr_(other.Get()), token_(other.Token()) {}  // NOLINT

    T* Get() const { return token_.Alive() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return token_.Alive(); }
    const AliveToken& Token() const { return token_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    AliveToken token_;
};

}  // namespace platform::engine
