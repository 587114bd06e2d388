#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace platform::engine {

class Component;
class GameObject;
class Scene;

// The engine's own state behind GameObject, Component and SceneManager: the loaded scenes, the
// components in creation order, the frame hooks that start and update them, and the objects
// waiting to be freed. Not for use outside platform/engine.
class World {
public:
    static World& Get();

    // --- scenes
    Scene* ActiveScene();  // makes an empty "Untitled" scene when none is loaded
    Scene* ActiveSceneIfAny() const { return active_; }
    void SetActiveScene(Scene* scene) { active_ = scene; }
    Scene* PersistentScene();
    Scene* SceneForNewRoot();  // the scene being built, else the active one
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene* AddScene(std::string name);
    void MarkLoaded(Scene& scene);
    Scene* BuildingScene() const { return building_; }
    void SetBuildingScene(Scene* scene) { building_ = scene; }
    // Unload steps: disable hooks of every object, then (after the caller's handlers) destroy
    // and free them, then forget the scene.
    void DisableScene(Scene& scene);
    void DestroySceneObjects(Scene& scene);
    void RemoveScene(Scene* scene);
    void AddRoot(Scene& scene, std::unique_ptr<GameObject> root);
    void MoveRoot(GameObject& root, Scene& to);  // as the last root of `to`

    // --- lifecycle
    void ComponentAdded(Component& component);
    void HierarchyChanged(GameObject& object);  // active flag or parent changed
    void SetEnabled(Component& component, bool enabled);
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    bool Building() const { return buildDepth_ > 0; }
    void Unregister(Component& component);

    // --- destruction
    void Destroy(Object& object, bool immediate);
    void DestroyLater(Object& object, double delaySeconds);
    bool Resetting() const { return resetting_; }

    // --- application events for components, in creation order
    void BroadcastFocus(bool hasFocus);
    void BroadcastPause(bool paused);
    void BroadcastQuit();

private:
    World();
    void EnsureHooks();
    void Reset();

    void Register(Component& component);
    void Wake(Component& component);
    void TurnOff(Component& component);
    void QueueStart(Component& component);
    void RunStarts();
    void RunUpdates(bool late);
    void RunDeferredDestroy();
    void Compact();

    void DestroyTree(GameObject& root);
    void DestroyComponent(Component& component);
    void FreeTree(GameObject& root);
    void FreeComponent(Component& component);
    void ForgetGraveyardEntry(Object* object);

    template <class Hook>
    void Broadcast(Hook hook, const char* what);

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;

    std::vector<Component*> components_;  // creation order; null where one left
    std::size_t holes_ = 0;
    int iterating_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingAwake_;
    int buildDepth_ = 0;

    std::vector<Object*> graveyard_;
    struct Delayed {
        Object* object;
        AliveToken token;
        double due;
    };
    std::vector<Delayed> delayed_;

    std::uint64_t hooksGeneration_ = static_cast<std::uint64_t>(-1);
    bool resetting_ = false;
};

}  // namespace platform::engine
