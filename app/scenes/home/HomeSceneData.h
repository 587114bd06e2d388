#pragma once

namespace platform::engine {
class Scene;
}

namespace zorp::Scene::Home {

// The Home scene: the spin wheel, the language circle and its needle, the guide, and the robot
// with its account and parental-lock panels, all in one canvas with the scene context.
class HomeSceneData {
  public:
    static constexpr const char* kSceneName = "Home";
    // Lock password inputs take this many digits; a password is stored only when complete.
    static constexpr int kLockPasswordLength = 4;
    static constexpr int kGuidePages = 3;

    static void Register();
    static void Build(platform::engine::Scene& scene);
};

}  // namespace zorp::Scene::Home
