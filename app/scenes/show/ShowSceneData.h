#pragma once

namespace zorp::Scene::Show {

// The "Show" scene: the AR camera and its background, the dataset loader, the main view, the
// description card, the countdown, the screenshot mode and its preview, and the scene context.
class ShowSceneData {
  public:
    static constexpr const char* kSceneName = "Show";
    static constexpr const char* kDataSet = "Quarn3-StarOrchard";
    static void Register();
};

}  // namespace zorp::Scene::Show
