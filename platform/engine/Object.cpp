/*
 * Sorts requests to end an object by its dynamic type: scenes are refused with an error line,
 * scene objects and components go through World, and other kinds are only marked destroyed. Null
 * and already destroyed pointers return early, so a repeated call does nothing. Surviving scene
 * changes is a matter for root objects, so a component is first swapped for the object it sits on.
 */
#include "platform/engine/Object.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace platform::engine {
namespace {

bool IsSceneObject(Object* object) {
    return dynamic_cast<GameObject*>(object) != nullptr || dynamic_cast<Component*>(object) != nullptr;
}

}  // namespace

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (dynamic_cast<Scene*>(object)) {
        Log::Error("A scene is ended by unloading it, not by Destroy");
        return;
    }
    // A delay sends any kind of object to World, not only scene objects; a zero or negative delay
    // is handled within this call.
    if (delaySeconds > 0.0f) {
        World::Get().DestroyLater(*object, delaySeconds);
    } else if (IsSceneObject(object)) {
        World::Get().Destroy(*object, false);
    } else {
        object->MarkDestroyed();
    }
}

void Object::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (dynamic_cast<Scene*>(object)) {
        Log::Error("A scene is ended by unloading it, not by DestroyImmediate");
        return;
    }
    if (IsSceneObject(object)) {
        World::Get().Destroy(*object, true);
    } else {
        object->MarkDestroyed();
    }
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    if (!gameObject) {
        if (auto* component = dynamic_cast<Component*>(object)) gameObject = component->GameObject();
    }
    if (!gameObject) {
        Log::Warning("DontDestroyOnLoad: '" + object->Name() + "' is not a scene object");
        return;
    }
    // A child is left under its parent with a warning, since only a whole root tree changes scene.
    if (gameObject->Transform()->Parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + gameObject->Name() +
                     "' has a parent");
        return;
    }
    World& world = World::Get();
    world.MoveRoot(*gameObject, *world.PersistentScene());
}

}  // namespace platform::engine
