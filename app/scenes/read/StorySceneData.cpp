/*
 * Builds the reading scene in code, from the canvas down to the installers that receive its views.
 * Build settles the page count first, then makes pages, models, controls and start view, and the
 * scene context last, because the installer is given pointers to the finished objects. Clicks
 * reach the rest of the scene in two ways: through handles to a component, or as named game events
 * that the presenters know by the same constants. Register makes the scene known to the scene
 * manager, which gets Build as the function to run.
 */
#include "app/scenes/read/StorySceneData.h"

#include <array>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "app/core/GlobalData.h"
#include "app/core/PageDecorationAssets.h"
#include "app/core/PageModel.h"
#include "app/helpers/BookPageLayout.h"
#include "app/helpers/PageModelObject.h"
#include "app/helpers/SceneWidgets.h"
#include "app/scenes/read/ClickBinding.h"
#include "app/scenes/read/PageBackgroundView.h"
#include "app/scenes/read/PageIconView.h"
#include "app/scenes/read/PageTitleView.h"
#include "app/scenes/read/ReadInstaller.h"
#include "app/scenes/read/ReadModelController.h"
#include "app/scenes/read/ReadPageController.h"
#include "app/scenes/read/ReadPagePresenter.h"
#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadPresenter.h"
#include "app/scenes/read/ReadStartView.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GameEventMessage.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Read {
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;
using Project::Helper::SceneWidgets::MakeButton;
using Project::Helper::SceneWidgets::Picture;
using Project::Helper::SceneWidgets::Rect;

// Every layout number of the scene, in canvas units of a portrait phone (1080 x 1920).
namespace layout {
using namespace Project::Helper::BookPageLayout;
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
// Shared by the page container and the model container, which also have the same size, so each
// model lines up with its page.
constexpr glm::vec2 kPagePosition{0.0f, 150.0f};
constexpr glm::vec2 kPageButton{160.0f, 160.0f};
constexpr glm::vec2 kPreviousPosition{-300.0f, -580.0f};
constexpr glm::vec2 kNextPosition{300.0f, -580.0f};
constexpr glm::vec2 kResetPosition{0.0f, -780.0f};
constexpr glm::vec2 kPageText{500.0f, 80.0f};
// The text has the same height on the canvas as the previous and next buttons. Taken from their
// centres, it spans -250 to 250 while the buttons' inner edges are at -220 and 220, so they
// overlap by 30 units; Label turns off the text's raycasts, which leaves those clicks to the
// buttons.
constexpr glm::vec2 kPageTextPosition{0.0f, -580.0f};
constexpr glm::vec2 kHome{160.0f, 160.0f};
constexpr glm::vec2 kHomePosition{110.0f, -110.0f};  // from the top-left corner
constexpr glm::vec2 kStartButton{420.0f, 180.0f};
constexpr glm::vec2 kStartButtonPosition{0.0f, -400.0f};
constexpr glm::vec2 kAskMessage{860.0f, 300.0f};
constexpr glm::vec2 kAskMessagePosition{0.0f, 100.0f};
// Two buttons 420 wide at -230 and 230 span -440 to -20 and 20 to 440 about their centres. That
// leaves a gap of 40, so a wider kStartButton needs these two moved apart.
constexpr glm::vec2 kAskReadPosition{-230.0f, -400.0f};
constexpr glm::vec2 kAskHomePosition{230.0f, -400.0f};
constexpr int kFontSize = 44;
// Duration handed to each book page for its slide; kFade below is that of the start view's fade in
// and out.
constexpr float kSlide = 0.3f;
constexpr float kFade = 0.25f;
constexpr engine::Color kSceneColor{0.9f, 0.95f, 1.0f, 1.0f};
constexpr engine::Color kTextColor{0.25f, 0.2f, 0.15f, 1.0f};
constexpr engine::Color kButtonColor{0.45f, 0.75f, 0.35f, 1.0f};
constexpr engine::Color kHomeColor{0.9f, 0.45f, 0.4f, 1.0f};
constexpr engine::Color kStartColor{1.0f, 0.93f, 0.75f, 1.0f};
}  // namespace layout

constexpr int kDefaultPages = 13;  // the book's pages, when no project context holds them

// Puts a text on the rect's own object, in the scene's common font size and colour. The term is a
// localization key, not the words to show; with an empty term no Localize is added and the text
// stays as the caller sets it.
ui::Text* Label(ui::RectTransform* rect, const std::string& term) {
    auto* label = rect->GameObject()->AddComponent<ui::Text>();
    label->SetFontSize(layout::kFontSize);
    label->SetColor(layout::kTextColor);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    // A label lies over its button or next to one, so it must not take the clicks meant for it.
    label->SetRaycastTarget(false);
    if (!term.empty()) rect->GameObject()->AddComponent<ui::Localize>()->SetTerm(term);
    return label;
}

// Makes a button of the fixed kStartButton size with a localized label stretched over it. The
// caller binds the click, as nothing is bound here.
ui::Button* MakeTextButton(const std::string& name, engine::Transform* parent, glm::vec2 position,
                           const std::string& term, engine::Color color) {
    ui::Button* button = MakeButton(name, parent, layout::kStartButton, position, "story/button.png", color);
    ui::RectTransform* label = ui::RectTransform::Create("Label", button->Transform());
    label->Stretch();
    Label(label, term);
    return button;
}

// One page: its number, and the decorations chosen for it in the Record scene.
void MakePage(int number, engine::Transform* container) {
    using namespace layout;
    const std::string n = std::to_string(number);
    // Chosen by the same number as the page, counted from 1, so the decorations follow the page
    // and not its place in a list.
    const Project::SO::PageDecorationAssets::Page& assets =
        Project::SO::PageDecorationAssets::ForPage(number);
    const Project::Helper::SceneWidgets::BookPage book =
        Project::Helper::SceneWidgets::MakeBookPage("StoryPage #" + n, number, container, kSlide);
    // Each decoration view needs both halves: the data that holds the choice, and the container
    // with the variants to choose from. The title and icon views below are filled the same way.
    auto* background = book.backgrounds->GameObject()->AddComponent<Page::PageBackgroundView>();
    background->data = assets.background;
    background->backgroundContainer = book.backgrounds;
    auto* title = book.titles->GameObject()->AddComponent<Page::PageTitleView>();
    title->data = assets.title;
    title->titleContainer = book.titles;
    auto* icon = book.icons->GameObject()->AddComponent<Page::PageIconView>();
    icon->data = assets.icon;
    icon->iconContainer = book.icons;

    // The page number is a localized term of its own, so page 3 shows the text of "record/page/3";
    // every page of the book needs such a term.
    Label(Rect("Chinese", book.page, kPageNumber, {0.0f, kPageNumberAbove}), "record/page/" + n);
}

// Builds both contents of the start view, start and ask, under one UIView. Which of them is seen
// is decided later by ReadPresenter, so either must work alone: each has its own button that
// starts reading.
ReadStartView* MakeStartView(ui::RectTransform* canvas) {
    using namespace layout;
    ui::RectTransform* start = ui::RectTransform::Create("StartView", canvas);
    start->Stretch();
    auto* view = start->GameObject()->AddComponent<ReadStartView>();
    auto* startUiView = start->GameObject()->AddComponent<ui::UIView>();
    startUiView->ShowBehavior().animation = {.fade = true, .duration = kFade};
    startUiView->HideBehavior().animation = {.fade = true, .duration = kFade};
    // The click callbacks outlive this function and may run after the view has gone, so they keep
    // a handle and look it up at each click.
    const engine::Handle<ui::UIView> hideStart(startUiView);
    // Reading starts, and the start view makes way for the book.
    auto read = [hideStart](ui::Button& button) {
        // Sent along as the event's source, which lets listeners tell the start button from the
        // read-anyway button. If the button is gone the event still goes out, with a null source.
        const engine::Handle<engine::GameObject> source(button.GameObject());
        ClickBinding::Call(button, [hideStart, source] {
            if (ui::UIView* own = hideStart.Get()) own->Hide();
            ui::GameEventMessage::SendEvent(Page::ReadPagePresenter::StartRead, source.Get());
        });
    };

    ui::RectTransform* startContent = ui::RectTransform::Create("StartContent", start);
    startContent->Stretch();
    Picture(startContent, "story/start.png", kStartColor, true);
    read(*MakeTextButton("StartButton", startContent, kStartButtonPosition, "read/start", kButtonColor));

    ui::RectTransform* askContent = ui::RectTransform::Create("AskContent", start);
    askContent->Stretch();
    Picture(askContent, "story/ask.png", kStartColor, true);
    Label(Rect("Message", askContent, kAskMessage, kAskMessagePosition), "read/ask");
    read(*MakeTextButton("ReadButton", askContent, kAskReadPosition, "read/start-anyway", kButtonColor));
    // Only an event is sent here; ReadPresenter hears it and fires the scene change.
    ClickBinding::SendEvent(
        *MakeTextButton("AskHomeButton", askContent, kAskHomePosition, "read/back-home", kHomeColor),
        ReadPresenter::BackToHome);

    // ReadPresenter::Initialize switches these two objects, so both have to be set before it runs.
    view->startContent = startContent->GameObject();
    view->askContent = askContent->GameObject();
    return view;
}

}  // namespace

const char* StorySceneData::SceneName() {
    // Kept as a static string because the returned pointer points into it and must stay valid
    // after the call.
    static const std::string name = GlobalData::ToString(GlobalData::SceneName::Story);
    return name.c_str();
}

void StorySceneData::Register() {
    engine::SceneManager::RegisterScene(SceneName(), &StorySceneData::Build);
}

void StorySceneData::Build(engine::Scene&) {
    using namespace layout;
    // One page and one model per page of the book.
    auto* pageModel =
        platform::di::ProjectContext::Get().GetContainer().TryResolve<Project::Model::PageModel>();
    // The count drives both loops below, so pages and models always match in number. Without a
    // PageModel in the project container the scene still builds, with the default count.
    const int pages = pageModel ? pageModel->TotalPages() : kDefaultPages;

    ui::RectTransform* canvas = ui::RectTransform::Create("StoryCanvas");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = canvas->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReference);
    // Halfway between 0 and 1, so width and height weigh equally in the scaling when the screen's
    // shape differs from the reference.
    scaler->SetMatchWidthOrHeight(0.5f);
    ui::RectTransform* background = ui::RectTransform::Create("Background", canvas);
    background->Stretch();
    Picture(background, "story/scene.png", kSceneColor);

    ui::RectTransform* pageContainer = Rect("Pages", canvas, kPage, kPagePosition);
    // Ascending order matters: the pages become the container's children in page order, and
    // ReadPageView::TotalPages counts those children. Any other object put under this container
    // would count as a page.
    for (int page = 1; page <= pages; ++page) MakePage(page, pageContainer);
    auto* pageView = canvas->GameObject()->AddComponent<Page::ReadPageView>();
    pageView->pageContainer = pageContainer;

    ui::RectTransform* modelContainer = Rect("Models", canvas, kPage, kPagePosition);
    // Same numbers and order as the pages, so the n-th model belongs to the n-th page.
    for (int page = 1; page <= pages; ++page) Project::Helper::PageModelObject::Create(page, modelContainer);
    auto* models = modelContainer->GameObject()->AddComponent<Page::ReadModelController>();
    models->modelContainer = modelContainer;

    ui::RectTransform* controls = ui::RectTransform::Create("PageControls", canvas);
    controls->Stretch();
    auto* controller = controls->GameObject()->AddComponent<Page::ReadPageController>();
    controller->previousButton = MakeButton("PreviousButton", controls, kPageButton, kPreviousPosition,
                                            "record/previous.png", kButtonColor);
    controller->nextButton =
        MakeButton("NextButton", controls, kPageButton, kNextPosition, "record/next.png", kButtonColor);
    ui::Button* reset =
        MakeButton("ResetButton", controls, kPageButton, kResetPosition, "story/reset.png", kButtonColor);
    // The three button callbacks share this handle; a click after the controller has gone does
    // nothing.
    const engine::Handle<Page::ReadPageController> handle(controller);
    ClickBinding::Call(*controller->previousButton.Get(), [handle] {
        if (auto* own = handle.Get()) own->PreviousPage();
    });
    ClickBinding::Call(*controller->nextButton.Get(), [handle] {
        if (auto* own = handle.Get()) own->NextPage();
    });
    ClickBinding::Call(*reset, [handle] {
        if (auto* own = handle.Get()) own->ResetPage();
    });
    ui::RectTransform* pageText = Rect("PageText", controls, kPageText, kPageTextPosition);
    // Sits on the same object as the Localize that Label adds, and is there before the term is
    // set.
    pageText->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    controller->pageText = Label(pageText, "read/page-text");
    // Anchored to the canvas's top-left corner by {0, 1}, so the offset of 110 right and 110 down
    // holds on any screen shape.
    ClickBinding::SendEvent(
        *MakeButton("HomeButton", canvas, kHome, kHomePosition, "record/home.png", kHomeColor, {0.0f, 1.0f}),
        ReadPresenter::BackToHome);

    ReadStartView* startView = MakeStartView(canvas);

    auto* context =
        engine::GameObject::Create("SceneContext")->AddComponent<platform::di::SceneContextComponent>();
    // The fields are filled while the installer is still owned here; after the move into the
    // context this pointer is empty.
    auto installer = std::make_unique<ReadInstaller>();
    installer->readStartView = startView;
    installer->readPageView = pageView;
    installer->readPageController = controller;
    installer->readModelController = models;
    context->AddInstaller(std::move(installer));
    context->AddInstaller(std::make_unique<ReadSettingsInstaller>());
}

}  // namespace zorp::Scene::Read
