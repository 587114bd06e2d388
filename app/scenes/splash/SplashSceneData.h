#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorp::Scene::Splash {

// The first scene: the splash screen with its view, the dataset extractor and the permission
// requester, configured from the splash settings asset.
class SplashSceneData {
  public:
    static constexpr const char* kSceneName = "Startup";

    struct Settings {
        std::vector<std::string> dataSets;
        bool editorCameraPermission = true;
        bool editorMicrophonePermission = true;
        bool editorGalleyPermission = true;

        static std::filesystem::path DefaultPath();
        // The values of the file; the initial ones (with an error line) when it cannot be read.
        static Settings Load(const std::filesystem::path& file = DefaultPath());
    };

    // Registers the scene; it reads the settings each time it is built.
    static void Register();
    // Makes the scene's objects with these settings (inside a scene being built).
    static void Build(const Settings& settings);
};

}  // namespace zorp::Scene::Splash
