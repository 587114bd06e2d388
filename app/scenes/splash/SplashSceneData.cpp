/*
 * Reads the splash settings from a JSON file and builds the startup scene from them. Registration
 * stores a builder that loads the settings and passes them straight to Build. Build creates the
 * dataset extractor and the permission requester first, then the canvas with its fading content,
 * and last the component that ties them together. Unreadable settings do not stop the scene, as
 * defaults take their place.
 */
#include "app/scenes/splash/SplashSceneData.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/artrack/ObbExtractor.h"
#include "app/core/PermissionRequester.h"
#include "app/core/SplashView.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Splash {

namespace {

// Layout, in canvas units of the 1080 x 1920 reference screen.
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr glm::vec2 kTitleSize{900.0f, 200.0f};
// Measured from the screen's centre, so the title sits 120 units above the middle.
constexpr glm::vec2 kTitlePosition{0.0f, 120.0f};
constexpr int kTitleFontSize = 96;
const platform::engine::Color kBackground{0.99f, 0.93f, 0.78f, 1.0f};

}  // namespace

std::filesystem::path SplashSceneData::Settings::DefaultPath() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           "splash.json";
}

SplashSceneData::Settings SplashSceneData::Settings::Load(const std::filesystem::path& file) {
    Settings settings;
    try {
        std::ifstream in(file);
        // Sends a missing file down the same path as malformed JSON, so both are logged and end in
        // defaults.
        if (!in) throw std::runtime_error("the file cannot be opened");
        const nlohmann::json json = nlohmann::json::parse(in);
        // A missing key yields the given default, here an empty list, and true for the three flags
        // below. A value of the wrong type throws instead and lands in the catch.
        settings.dataSets = json.value("dataSets", std::vector<std::string>());
        settings.editorCameraPermission = json.value("editorCameraPermission", true);
        settings.editorMicrophonePermission = json.value("editorMicrophonePermission", true);
        settings.editorGalleyPermission = json.value("editorGalleyPermission", true);
    } catch (const std::exception& error) {
        platform::engine::Log::Error("Splash settings " + file.string() + " not read: " + error.what());
        // Returns a fresh object because settings may be half filled: if dataSets was read and a
        // flag then held a string, the list is dropped too, so file values and defaults are never
        // mixed after an error.
        return Settings();
    }
    return settings;
}

void SplashSceneData::Register() {
    platform::engine::SceneManager::RegisterScene(kSceneName,
                                                  [](platform::engine::Scene&) { Build(Settings::Load()); });
}

void SplashSceneData::Build(const Settings& settings) {
    using namespace platform::ui;
    using platform::engine::GameObject;

    auto* extractor = GameObject::Create("ObbExtractor")->AddComponent<ArTrack::ObbExtractor>();
    extractor->dataSets = settings.dataSets;

    auto* requester = GameObject::Create("PermissionRequester")->AddComponent<Project::PermissionRequester>();
    requester->editorCameraPermission = settings.editorCameraPermission;
    requester->editorMicrophonePermission = settings.editorMicrophonePermission;
    requester->editorGalleyPermission = settings.editorGalleyPermission;

    RectTransform* canvasRect = RectTransform::Create("SplashCanvas");
    canvasRect->GameObject()->AddComponent<Canvas>();
    canvasRect->GameObject()->AddComponent<CanvasScaler>()->SetReferenceResolution(kReference);

    // The view fades out as a whole while its content fades on its own group, so the splash
    // disappears over the fade rather than at once when the view is hidden.
    RectTransform* viewRect = RectTransform::Create("SplashView", canvasRect);
    viewRect->Stretch();
    auto* view = viewRect->GameObject()->AddComponent<UIView>();
    // The length comes from SplashView's own constant, so it needs changing in one place only.
    view->HideBehavior().animation = {.fade = true, .duration = project::SplashView::kFadeSeconds};

    RectTransform* contentRect = RectTransform::Create("Content", viewRect);
    contentRect->Stretch();
    // The group sits on the parent of the title and on the background's own object, so one alpha
    // value covers both.
    auto* content = contentRect->GameObject()->AddComponent<CanvasGroup>();
    auto* background = contentRect->GameObject()->AddComponent<Image>();
    background->SetColor(kBackground);

    RectTransform* titleRect = RectTransform::Create("Title", contentRect);
    titleRect->Place({0.5f, 0.5f}, kTitleSize, kTitlePosition);
    auto* title = titleRect->GameObject()->AddComponent<Text>();
    title->SetFontSize(kTitleFontSize);
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->SetRaycastTarget(false);
    // The title gets a term rather than fixed wording, so the name follows the current language.
    titleRect->GameObject()->AddComponent<Localize>()->SetTerm("app/name");

    // Placed on the canvas object, above the view it controls, so hiding the view does not hide
    // the object this component lives on. It needs all four references, which is why it is added
    // last.
    auto* splash = canvasRect->GameObject()->AddComponent<project::SplashView>();
    splash->obbExtractor = extractor;
    splash->permissionRequester = requester;
    splash->view = view;
    splash->content = content;
}

}  // namespace zorp::Scene::Splash
