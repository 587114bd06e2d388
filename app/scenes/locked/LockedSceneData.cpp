/*
 * Builds the locked scene in code: a scaled canvas, one centred text, and the context that
 * supplies the objects behind it. The text object carries its parameter holder, its localiser and
 * the view, and the view is given the holder directly. The view then goes into the container,
 * where the presenter's constructor finds it.
 */
#include "app/scenes/locked/LockedSceneData.h"

#include <glm/vec2.hpp>
#include <memory>

#include "app/scenes/locked/LockedInstaller.h"
#include "app/scenes/locked/LockedSettingsInstaller.h"
#include "app/scenes/locked/LockedView.h"
#include "platform/di/Container.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Locked {
namespace {

using namespace platform;

// Layout, in canvas units of a portrait phone.
constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};
// At the reference width this leaves 90 units free on each side: (1080 - 900) / 2.
constexpr glm::vec2 kTextSize{900.0f, 400.0f};
constexpr int kFontSize = 64;
constexpr const char* kTimeTerm = "locked/time";
// Shown until the first tick arrives.
constexpr const char* kTimeBeforeFirstTick = "--:--:--";

}  // namespace

void LockedSceneData::Register() {
    engine::SceneManager::RegisterScene(SceneName, &LockedSceneData::Build);
}

void LockedSceneData::Build(engine::Scene&) {
    ui::RectTransform* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = canvasRect->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReferenceResolution);
    // Halfway between following the width and following the height. A 1080 x 2400 screen has
    // ratios of 1 and 1.25 to the reference, and the scale lands between them.
    scaler->SetMatchWidthOrHeight(0.5f);

    ui::RectTransform* textRect = ui::RectTransform::Create("TimeText", canvasRect);
    // Both anchors sit on one point, so the size delta below is the text's own size and not an
    // offset from the canvas size.
    textRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    textRect->SetSizeDelta(kTextSize);
    textRect->SetAnchoredPosition({0.0f, 0.0f});
    auto* text = textRect->GameObject()->AddComponent<ui::Text>();
    text->SetFontSize(kFontSize);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    auto* parameters = textRect->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    // The placeholder is set before the localiser is added, so there is nothing to localise again
    // yet and the last argument is false; LockedView::SetTime passes true.
    parameters->SetParameterValue(LockedView::TimeParameter, kTimeBeforeFirstTick, false);
    textRect->GameObject()->AddComponent<ui::Localize>()->SetTerm(kTimeTerm);
    auto* view = textRect->GameObject()->AddComponent<LockedView>();
    view->localizationParamsManager = parameters;

    auto* context = engine::GameObject::Create("SceneContext")->AddComponent<di::SceneContextComponent>();
    // LockedPresenter takes a LockedView& in its constructor, and this binding provides it. The
    // lambda holds a plain pointer and does not own the view.
    context->AddInstaller([view](di::Container& container) { container.BindInstance(*view); });
    context->AddInstaller(std::make_unique<LockedInstaller>());
    context->AddInstaller(std::make_unique<LockedSettingsInstaller>());
}

}  // namespace zorp::Scene::Locked
