#pragma once

namespace zorp::Scene::Home {

// The home menu's scene. For now an empty screen, so that the scene flow can reach it.
class HomeSceneData {
  public:
    static constexpr const char* kSceneName = "Home";
    static void Register();
};

}  // namespace zorp::Scene::Home
