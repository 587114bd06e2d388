#pragma once

#include "platform/engine/Scene.h"

namespace zorp::Scene::Locked {

// The "Locked" scene: a full-screen canvas with the remaining-time text ("locked/time", whose
// "Time" parameter the view sets) and the scene's context.
class LockedSceneData {
  public:
    static constexpr const char* SceneName = "Locked";

    // Registers the scene with the engine's scene manager.
    static void Register();
    static void Build(platform::engine::Scene& scene);
};

}  // namespace zorp::Scene::Locked
