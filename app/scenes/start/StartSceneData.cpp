/*
 * Builds the start scene in code: a canvas with a background and a version label, then a scene
 * context with two installers. Register hands the scene manager a callback under kSceneName, and
 * Build runs when that callback is invoked. The label is stored in the StartView and the view in
 * the StartInstaller, which is how StartPresenter later reaches the label to write its text.
 */
#include "app/scenes/start/StartSceneData.h"

#include <memory>

#include "app/scenes/start/StartInstaller.h"
#include "app/scenes/start/StartSettingsInstaller.h"
#include "app/scenes/start/StartView.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Start {

namespace {

constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr glm::vec2 kVersionSize{600.0f, 60.0f};
constexpr glm::vec2 kVersionPosition{0.0f, 60.0f};  // above the bottom edge
constexpr int kVersionFontSize = 32;
const platform::engine::Color kBackground{0.85f, 0.95f, 1.0f, 1.0f};

void Build() {
    using namespace platform::ui;
    RectTransform* canvasRect = RectTransform::Create("StartCanvas");
    canvasRect->GameObject()->AddComponent<Canvas>();
    canvasRect->GameObject()->AddComponent<CanvasScaler>()->SetReferenceResolution(kReference);

    RectTransform* backgroundRect = RectTransform::Create("Background", canvasRect);
    backgroundRect->Stretch();
    backgroundRect->GameObject()->AddComponent<Image>()->SetColor(kBackground);

    RectTransform* versionRect = RectTransform::Create("Version", canvasRect);
    // The anchor is the middle of the bottom edge, and the size and offset are in units of the
    // 1080 x 1920 reference.
    versionRect->Place({0.5f, 0.0f}, kVersionSize, kVersionPosition);
    auto* version = versionRect->GameObject()->AddComponent<Text>();
    version->SetFontSize(kVersionFontSize);
    version->SetAlignment(TextAnchor::MiddleCenter);
    // The label is for reading only, so it takes no part in hit tests.
    version->SetRaycastTarget(false);

    auto* view = canvasRect->GameObject()->AddComponent<StartView>();
    view->versionLabel = version;

    auto* context = platform::engine::GameObject::Create("SceneContext")
                        ->AddComponent<platform::di::SceneContextComponent>();
    auto installer = std::make_unique<StartInstaller>();
    // The view has to be set before the move below, which leaves this pointer empty.
    installer->startView = view;
    context->AddInstaller(std::move(installer));
    context->AddInstaller(std::make_unique<StartSettingsInstaller>());
}

}  // namespace

void StartSceneData::Register() {
    platform::engine::SceneManager::RegisterScene(kSceneName, [](platform::engine::Scene&) { Build(); });
}

}  // namespace zorp::Scene::Start
