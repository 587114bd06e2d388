#pragma once

namespace zorp::Scene::Loading {

// The loading scene of both roads: LoadingView with its progress text, indicator and scene
// loader for the scene-change signal, and the scene buttons' SceneLoader with its fill bar.
// It has no DI context.
class LoadingSceneData {
  public:
    static constexpr const char* kSceneName = "Loading";
    static void Register();
};

}  // namespace zorp::Scene::Loading
