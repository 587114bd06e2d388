/*
 * Assembles the AR colouring scene in code when the scene manager builds it: camera, dataset
 * loader, one scaled canvas with its views, and finally the dependency-injection context. Each
 * view component sits on its own root rect, and its public fields are filled with the buttons,
 * images and texts made beneath it. The installers come after the views because they carry
 * pointers to them. The link game is built last, on the same canvas and into the same context.
 * Small helpers keep buttons, fades and localised images alike across the views.
 */
#include "app/scenes/show/ShowSceneData.h"

#include <glm/vec2.hpp>
#include <memory>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/games/link/LinkGameSettings.h"
#include "app/games/link/LinkGameUi.h"
#include "app/scenes/show/CountdownView.h"
#include "app/scenes/show/DescriptionView.h"
#include "app/scenes/show/PicturePreviewView.h"
#include "app/scenes/show/ScreenshotView.h"
#include "app/scenes/show/ShowContent.h"
#include "app/scenes/show/ShowInstaller.h"
#include "app/scenes/show/ShowSettings.h"
#include "app/scenes/show/ShowView.h"
#include "platform/ar/ArCamera.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Show {
namespace {

using namespace platform;
using ui::RectTransform;

// Layout, in canvas units of a portrait phone.
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr glm::vec2 kRoundButton{160.0f, 160.0f};
constexpr glm::vec2 kWideButton{300.0f, 130.0f};
constexpr glm::vec2 kName{320.0f, 112.0f};
// Children anchored at the card's centre have to keep their offsets within 450 units sideways and
// 650 up or down; ImgLabel sits at 540 and ImgFootprint at -520.
constexpr glm::vec2 kCard{900.0f, 1300.0f};
// Offset from the anchor for controls near an edge. The sign points into the canvas: the top-left
// anchor {0, 1} takes {120, -120}, the bottom-right one {1, 0} takes {-120, 120}.
constexpr float kEdge = 120.0f;
const engine::Color kButtonColor{1.0f, 0.8f, 0.3f, 1.0f};
const engine::Color kCardColor{1.0f, 0.97f, 0.9f, 1.0f};
constexpr float kFade = 0.25f;

// The anchor is a fraction of the parent, and the offset is counted from that anchor in canvas
// units.
RectTransform* Rect(const char* name, RectTransform* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 at) {
    RectTransform* rect = RectTransform::Create(name, parent);
    rect->Place(anchor, size, at);
    return rect;
}

// The Image goes on the same object as the Button because ShowView::SetButton looks for it there
// when it switches a button on or off.
ui::Button* MakeButton(const char* name, RectTransform* parent, glm::vec2 anchor, glm::vec2 size,
                       glm::vec2 at, const char* label) {
    RectTransform* rect = Rect(name, parent, anchor, size, at);
    rect->GameObject()->AddComponent<ui::Image>()->SetColor(kButtonColor);
    auto* button = rect->GameObject()->AddComponent<ui::Button>();
    RectTransform* textRect = RectTransform::Create("Label", rect);
    textRect->Stretch();
    auto* text = textRect->GameObject()->AddComponent<ui::Text>();
    text->SetText(label);
    text->SetFontSize(36);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    // The label covers the whole button, so it must not catch touches meant for the button's own
    // image.
    text->SetRaycastTarget(false);
    return button;
}

// Show and hide use the same fade, so a view that is reversed midway changes at the same pace. The
// main view is the only one made with startHidden false.
ui::UIView* MakeView(RectTransform* rect, bool startHidden) {
    auto* view = rect->GameObject()->AddComponent<ui::UIView>();
    view->SetStartHidden(startHidden);
    view->ShowBehavior().animation.fade = true;
    view->ShowBehavior().animation.duration = kFade;
    view->HideBehavior().animation.fade = true;
    view->HideBehavior().animation.duration = kFade;
    return view;
}

// Neither a sprite nor a term is set here; the Localize component is left ready for one.
// ShowSettings::Load registers the per-page sprites under names for the description card.
ui::Image* LocalizedImage(const char* name, RectTransform* parent, glm::vec2 size, glm::vec2 at) {
    RectTransform* rect = Rect(name, parent, {0.5f, 0.5f}, size, at);
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    rect->GameObject()->AddComponent<ui::Localize>();
    return image;
}

void Build() {
    ar::ArCamera::Create();
    auto* loader =
        engine::GameObject::Create("DynamicDataSetLoader")->AddComponent<ArTrack::DynamicDataSetLoader>();
    loader->dataSets = {ShowSceneData::kDataSet};

    RectTransform* canvas = RectTransform::Create("Show");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = canvas->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReference);
    // Half way between following the width and following the height, so a screen that is not 9:16
    // is not scaled by one side alone.
    scaler->SetMatchWidthOrHeight(0.5f);

    // Main view.
    RectTransform* main = RectTransform::Create("ShowView", canvas);
    main->Stretch();
    // The field btnSwitchDeviceCamera stays unset in this scene; ShowView tests its handles before
    // using them, so that button is simply left out.
    auto* showView = main->GameObject()->AddComponent<View::ShowView>();
    showView->element = MakeView(main, false);
    showView->btnExit = MakeButton("BtnExit", main, {0.0f, 1.0f}, kRoundButton, {kEdge, -kEdge}, "Home");
    showView->btnLookAtCamera =
        MakeButton("BtnLookAtCamera", main, {1.0f, 1.0f}, kRoundButton, {-kEdge, -kEdge}, "Look");
    // Sits 200 units below the look-at button, at -320 against -120; with buttons 160 high that
    // leaves a gap of 40.
    showView->btnOpenScreenshotView = MakeButton("BtnOpenScreenshotView", main, {1.0f, 1.0f}, kRoundButton,
                                                 {-kEdge, -kEdge - 200.0f}, "Photo");
    {
        // No colour or label here: ShowView::SetDescriptionButtonImage puts the current animal's
        // sprite on this image, and its native size then replaces the 128 by 128 given here.
        RectTransform* rect =
            Rect("BtnOpenDescriptionView", main, {1.0f, 0.0f}, {128.0f, 128.0f}, {-kEdge, kEdge});
        rect->GameObject()->AddComponent<ui::Image>();
        showView->btnOpenDescriptionView = rect->GameObject()->AddComponent<ui::Button>();
    }
    {
        // This size holds only until ShowView::SetNameImage sets a sprite and takes over that
        // sprite's native size.
        RectTransform* rect = Rect("ImgName", main, {0.5f, 1.0f}, kName, {0.0f, -kEdge});
        auto* image = rect->GameObject()->AddComponent<ui::Image>();
        image->SetRaycastTarget(false);
        showView->imgName = image;
    }

    // Description card.
    RectTransform* cardRoot = RectTransform::Create("DescriptionView", canvas);
    cardRoot->Stretch();
    auto* description = cardRoot->GameObject()->AddComponent<View::DescriptionView>();
    // Unlike the images and the close button, the audio source is not passed to the view through a
    // field; it only shares the view's object.
    auto* cardAudio = cardRoot->GameObject()->AddComponent<media::AudioSource>();
    cardAudio->SetClip(ShowContent::LoadClip(ShowContent::SoundsFolder() / "show-description.wav"));
    RectTransform* card = Rect("Card", cardRoot, {0.5f, 0.5f}, kCard, {0.0f, 0.0f});
    card->GameObject()->AddComponent<ui::Image>()->SetColor(kCardColor);
    description->element = MakeView(cardRoot, true);
    description->imgLabel = LocalizedImage("ImgLabel", card, {480.0f, 100.0f}, {0.0f, 540.0f});
    description->imgTitle = LocalizedImage("ImgTitle", card, {480.0f, 100.0f}, {0.0f, 420.0f});
    description->imgFootprint = LocalizedImage("ImgFootprint", card, {160.0f, 160.0f}, {320.0f, -520.0f});
    {
        RectTransform* rect = Rect("ImgAnimal", card, {0.5f, 0.5f}, {420.0f, 420.0f}, {0.0f, 100.0f});
        auto* image = rect->GameObject()->AddComponent<ui::Image>();
        image->SetPreserveAspect(true);
        image->SetRaycastTarget(false);
        description->imgAnimal = image;
        // No wording is written here. Each page's Description, made in ShowSettings::Load, is a
        // key of the form show/description/<key>/text, which is why the text also gets a Localize.
        RectTransform* textRect =
            Rect("TxtDescription", card, {0.5f, 0.5f}, {780.0f, 300.0f}, {0.0f, -300.0f});
        auto* text = textRect->GameObject()->AddComponent<ui::Text>();
        text->SetFontSize(44);
        text->SetRaycastTarget(false);
        textRect->GameObject()->AddComponent<ui::Localize>();
        description->txtDescription = text;
    }
    // Anchored to the card's corner, not the screen's. The offset of 60 is half the button's side,
    // which sets a centred button flush with the corner.
    description->btnClose =
        MakeButton("BtnClose", card, {1.0f, 1.0f}, {120.0f, 120.0f}, {-60.0f, -60.0f}, "X");

    // Countdown.
    RectTransform* countdownRect =
        Rect("CountdownView", canvas, {0.5f, 0.0f}, {600.0f, 120.0f}, {0.0f, 300.0f});
    // The countdown, its fading view and its text all share one rect, so there is no child object
    // to wire.
    auto* countdown = countdownRect->GameObject()->AddComponent<View::CountdownView>();
    countdown->view = MakeView(countdownRect, true);
    {
        auto* text = countdownRect->GameObject()->AddComponent<ui::Text>();
        text->SetText("...");
        text->SetFontSize(64);
        text->SetAlignment(ui::TextAnchor::MiddleCenter);
        text->SetRaycastTarget(false);
    }

    // Screenshot mode.
    RectTransform* modeRoot = RectTransform::Create("ScreenshotView", canvas);
    modeRoot->Stretch();
    auto* screenshot = modeRoot->GameObject()->AddComponent<View::ScreenshotView>();
    screenshot->element = MakeView(modeRoot, true);
    screenshot->btnClose = MakeButton("BtnClose", modeRoot, {0.0f, 1.0f}, kRoundButton, {kEdge, -kEdge}, "X");
    screenshot->btnTakeScreenshot =
        MakeButton("BtnTakeScreenshot", modeRoot, {0.5f, 0.0f}, kWideButton, {0.0f, kEdge + 40.0f}, "Take");

    // Picture preview.
    RectTransform* previewRoot = RectTransform::Create("PicturePreviewView", canvas);
    previewRoot->Stretch();
    auto* preview = previewRoot->GameObject()->AddComponent<scene::show::view::PicturePreviewView>();
    preview->uiView = MakeView(previewRoot, true);
    {
        // Three quarters of the 1080 by 1920 reference, so the 9:16 shape is kept. With centred
        // rects the picture's lower edge lies at 960 + 100 - 720 = 340, clear of the buttons,
        // which reach up to 120 + 65 = 185.
        RectTransform* rect =
            Rect("PictureImage", previewRoot, {0.5f, 0.5f}, {810.0f, 1440.0f}, {0.0f, 100.0f});
        auto* image = rect->GameObject()->AddComponent<ui::Image>();
        image->SetPreserveAspect(true);
        image->SetRaycastTarget(false);
        preview->pictureImage = image;
    }
    // The two buttons lie 440 apart between centres; at 300 wide each, 140 units stay free between
    // them.
    preview->noButton =
        MakeButton("NoButton", previewRoot, {0.5f, 0.0f}, kWideButton, {-220.0f, kEdge}, "No");
    preview->yesButton =
        MakeButton("YesButton", previewRoot, {0.5f, 0.0f}, kWideButton, {220.0f, kEdge}, "Yes");

    // The context is created only now, when each component the installer points to exists. The
    // installers are moved into it, so their fields must be filled before AddInstaller.
    auto* context = engine::GameObject::Create("SceneContext")->AddComponent<di::SceneContextComponent>();
    auto installer = std::make_unique<ShowInstaller>();
    installer->showView = showView;
    installer->descriptionView = description;
    installer->screenshotView = screenshot;
    installer->dataSetLoader = loader;
    installer->countdownView = countdown;
    installer->picturePreviewView = preview;
    context->AddInstaller(std::move(installer));
    auto settings = std::make_unique<ShowSettings>();
    // Loads the sprites and clips of all pages during the scene build, and again on each later
    // build.
    settings->Show = ShowSettings::Load();
    context->AddInstaller(std::move(settings));

    // The link game lies over every view of the scene and opens on its printed marker.
    const LinkGameUi::Parts link = LinkGameUi::Build(canvas);
    // The game's bindings join the Show scene's own context instead of getting a separate one.
    LinkGameUi::Install(*context, link, LinkGameSettings::Load(LinkGameSettings::DefaultPath()));
}

}  // namespace

// Only stores the builder under the scene's name; nothing is created until that scene is built, so
// this has to run before the scene is first loaded.
void ShowSceneData::Register() {
    engine::SceneManager::RegisterScene(kSceneName, [](engine::Scene&) { Build(); });
}

}  // namespace zorp::Scene::Show
