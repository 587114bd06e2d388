#pragma once

#include "platform/engine/Scene.h"

namespace zorp::Scene::Read {

// The reading scene, "Story" in the scene-name table: the start view with its start and ask
// contents, one page per book page with its decorations and model, the page buttons, the page
// text and the way home.
class StorySceneData {
  public:
    // The scene's name in the scene-name table.
    static const char* SceneName();

    // Registers the scene with the engine's scene manager.
    static void Register();
    static void Build(platform::engine::Scene& scene);
};

}  // namespace zorp::Scene::Read
