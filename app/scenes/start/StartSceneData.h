#pragma once

namespace zorp::Scene::Start {

// The start scene: the version label and the scene context with the start installers.
class StartSceneData {
  public:
    static constexpr const char* kSceneName = "Start";
    static void Register();
};

}  // namespace zorp::Scene::Start
