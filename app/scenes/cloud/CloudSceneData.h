#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/Scene.h"
#include "platform/engine/Texture2D.h"

namespace zorp::Scene::Cloud {

// The "Cloud" scene: a camera that clears the screen, one screen canvas with the four views (main
// and detail shown, upload list and capture hidden), 13 page rows, 13 pages and their models,
// and the scene's context. Registering also puts the upload popup's script on "Upload" popups.
class CloudSceneData {
  public:
    static constexpr const char* SceneName = "Cloud";
    static constexpr int PageCount = 13;

    static void Register();
    static void Build(platform::engine::Scene& scene);

    // The printed picture of page `page` as drawn into the build ("cloud/page-NN.png" of the
    // packaged assets, else of the build's assets); null (logged) when it cannot be read.
    static std::shared_ptr<platform::engine::Texture2D> LoadPageArt(int page);
    static std::filesystem::path PageArtPath(int page);
};

}  // namespace zorp::Scene::Cloud
