#pragma once

#include <string>

#include "platform/di/TypeName.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

// A component of which one instance lives for the whole run:
//     class Jukebox : public GenericSingleton<Jukebox> { ... };
// Instance() answers the live one, else a live T among the loaded scenes, else a T on a new
// object named after the type. A second T destroys its own object when it wakes.
template <class T>
class GenericSingleton : public platform::engine::Behaviour {
  public:
    static T* Instance() {
        if (T* live = instance.Get()) return live;
        if (T* found = platform::engine::FindObjectOfType<T>()) {
            instance = found;
            return found;
        }
        // Waking the new component makes it the instance.
        T* made = platform::engine::GameObject::Create(ShortTypeName())->template AddComponent<T>();
        instance = made;
        return made;
    }

  protected:
    void Awake() override {
        if (instance && instance.Get() != this) {
            platform::engine::Object::Destroy(GameObject());
            return;
        }
        instance = static_cast<T*>(this);
        platform::engine::Object::DontDestroyOnLoad(GameObject());
    }

  private:
    // The type's own name, without its namespaces.
    static std::string ShortTypeName() {
        const std::string full = platform::di::TypeName<T>();
        const std::size_t colons = full.rfind("::", full.find('<'));
        return colons == std::string::npos ? full : full.substr(colons + 2);
    }

    static inline platform::engine::Handle<T> instance;
};
