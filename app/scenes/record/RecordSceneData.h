#pragma once

#include "platform/engine/Scene.h"

namespace zorp::Scene::Record {

// The "Record" scene: the start screen, the pager with each page's decorations and model, the
// record and play controls, the page list and the home button; and the "Countdown" popup's count.
class RecordSceneData {
  public:
    // The scene's name in the scene-name table.
    static const char* SceneName();

    // Registers the scene with the engine's scene manager and gives the "Countdown" popup its count.
    static void Register();
    static void Build(platform::engine::Scene& scene);
    // Gives each new "Countdown" popup the scene's 3-2-1 count.
    static void DecorateCountdown();
};

}  // namespace zorp::Scene::Record
