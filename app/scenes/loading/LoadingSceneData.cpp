/*
 * Builds the loading scene's object tree in code and registers that builder under the scene's
 * name. One canvas holds a full-size view with a background colour, a localised progress text and
 * two bars, each bar wired to a different loader component. The references between components are
 * assigned by hand while the tree grows, so a component has to exist before the one that points to
 * it is filled in.
 */
#include "app/scenes/loading/LoadingSceneData.h"

#include "app/core/LoadingView.h"
#include "app/core/SceneLoader.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Loading {

namespace {

constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr glm::vec2 kTextSize{900.0f, 100.0f};
constexpr glm::vec2 kTextPosition{0.0f, 80.0f};
constexpr glm::vec2 kBarSize{800.0f, 40.0f};
// With centred pivots the text covers 30 to 130 units above the middle and the bar 20 to 60 below
// it, which leaves 50 units between them.
constexpr glm::vec2 kBarPosition{0.0f, -40.0f};
constexpr int kFontSize = 48;
const platform::engine::Color kBackground{1.0f, 0.97f, 0.88f, 1.0f};
const platform::engine::Color kBarColour{0.98f, 0.62f, 0.2f, 1.0f};

// Both bars come from here, so they share size, place and colour and lie exactly over each other.
// The fill starts at 0, so a bar that nothing drives shows no fill.
platform::ui::Image* MakeBar(const char* name, platform::engine::Transform* parent) {
    using namespace platform::ui;
    RectTransform* rect = RectTransform::Create(name, parent);
    rect->Place({0.5f, 0.5f}, kBarSize, kBarPosition);
    auto* bar = rect->GameObject()->AddComponent<Image>();
    bar->SetColor(kBarColour);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.0f);
    bar->SetRaycastTarget(false);
    return bar;
}

void Build() {
    using namespace platform::ui;
    RectTransform* canvasRect = RectTransform::Create("LoadingCanvas");
    canvasRect->GameObject()->AddComponent<Canvas>();
    canvasRect->GameObject()->AddComponent<CanvasScaler>()->SetReferenceResolution(kReference);

    RectTransform* viewRect = RectTransform::Create("LoadingView", canvasRect);
    viewRect->Stretch();
    auto* view = viewRect->GameObject()->AddComponent<UIView>();
    viewRect->GameObject()->AddComponent<Image>()->SetColor(kBackground);

    // The signal road: a progress text and an indicator fed by the UI framework's loader.
    RectTransform* textRect = RectTransform::Create("ProgressText", viewRect);
    textRect->Place({0.5f, 0.5f}, kTextSize, kTextPosition);
    auto* text = textRect->GameObject()->AddComponent<Text>();
    text->SetFontSize(kFontSize);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    auto* parameters = textRect->GameObject()->AddComponent<LocalizationParamsManager>();
    textRect->GameObject()->AddComponent<Localize>()->SetTerm("loading/progress");

    auto* indicatorBar = MakeBar("ProgressIndicator", viewRect);
    auto* progressor = indicatorBar->GameObject()->AddComponent<Progressor>();
    progressor->SetFillTarget(indicatorBar);
    // Spelled out to tell it from zorp::Loading::SceneLoader, the other class of that name used
    // below.
    auto* loader = viewRect->GameObject()->AddComponent<platform::ui::SceneLoader>();
    loader->SetProgressor(progressor);

    auto* loadingView = viewRect->GameObject()->AddComponent<LoadingView>();
    loadingView->uiView = view;
    loadingView->localizationParamsManager = parameters;
    loadingView->progressor = progressor;
    loadingView->sceneLoader = loader;

    // The scene buttons' road: a fill bar of its own, on the same place (only one road is active).
    auto* fillBar = MakeBar("LoadingProgressBar", viewRect);
    // The full name is needed: inside zorp::Scene::Loading a bare Loading:: would be looked up in
    // this namespace.
    auto* sceneLoader = fillBar->GameObject()->AddComponent<zorp::Loading::SceneLoader>();
    sceneLoader->LoadingProgressBar = fillBar;
}

}  // namespace

void LoadingSceneData::Register() {
    // The lambda only adapts Build, which takes no scene, to the callback's signature.
    platform::engine::SceneManager::RegisterScene(kSceneName, [](platform::engine::Scene&) { Build(); });
}

}  // namespace zorp::Scene::Loading
