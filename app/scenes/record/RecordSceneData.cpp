/*
 * Builds the whole Record scene in code: canvas, pager, controls, page list, start screen and home
 * button, then the installers that receive the finished views. Register puts Build in the scene
 * manager under the scene's name; Build reads the page count once and passes it to both the pager
 * and the list, so that they agree. The Make functions create objects under a given parent, and
 * the order of the calls is also the drawing order, later siblings in front. Pages are numbered
 * from 1, while toggles and variants are matched by child index from 0.
 */
#include "app/scenes/record/RecordSceneData.h"

#include <array>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "app/core/GlobalData.h"
#include "app/core/PageDecorationAssets.h"
#include "app/core/PageIcon.h"
#include "app/core/PageModel.h"
#include "app/helpers/BookPageLayout.h"
#include "app/helpers/PageModelObject.h"
#include "app/helpers/PopupHelper.h"
#include "app/helpers/SceneWidgets.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/record/BackgroundController.h"
#include "app/scenes/record/ControllerView.h"
#include "app/scenes/record/Countdown.h"
#include "app/scenes/record/IconController.h"
#include "app/scenes/record/ItemView.h"
#include "app/scenes/record/PageView.h"
#include "app/scenes/record/RecordInstaller.h"
#include "app/scenes/record/RecordView.h"
#include "app/scenes/record/TitleController.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record {
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;
using Project::Helper::SceneWidgets::MakeButton;
using Project::Helper::SceneWidgets::Picture;
using Project::Helper::SceneWidgets::Rect;
using Project::SO::PageIcon;

// Every layout number of the scene, in canvas units of a portrait phone (1080 x 1920).
namespace layout {
using namespace Project::Helper::BookPageLayout;
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
// Shared by the pages, the models and the pager buttons, so the three lie over one another; change
// it here and they move together.
constexpr glm::vec2 kPagePosition{0.0f, 250.0f};
constexpr glm::vec2 kChoice{64.0f, 64.0f};
// The y axis points up, so a negative value puts the row of choices below its anchor point.
constexpr float kChoicesAbove = -445.0f;
// With choices 64 wide, a step of 72 leaves a gap of 8.
constexpr float kChoiceStep = 72.0f;
// The three rows of choices share one line. From -400 to -150 there is room for three backgrounds
// (2 * 72 + 64 = 208 of 250), and from -150 to 270 for five icons (4 * 72 + 64 = 352 of 420); one
// more of either would overlap its neighbour.
constexpr float kBackgroundChoicesLeft = -400.0f;
constexpr float kIconChoicesLeft = -150.0f;
constexpr float kTitleChoicesLeft = 270.0f;
constexpr glm::vec2 kPagerButton{100.0f, 180.0f};
// Used with a minus sign for the previous button, which keeps the two buttons symmetrical.
constexpr float kPagerButtonRight = 480.0f;
constexpr glm::vec2 kControl{200.0f, 200.0f};
constexpr glm::vec2 kRecordPosition{-200.0f, -430.0f};
constexpr glm::vec2 kPlayPosition{200.0f, -430.0f};
constexpr glm::vec2 kPageLabel{700.0f, 70.0f};
constexpr glm::vec2 kPageLabelPosition{0.0f, -290.0f};
constexpr glm::vec2 kTime{220.0f, 120.0f};
constexpr glm::vec2 kTimePosition{0.0f, -600.0f};
constexpr glm::vec2 kList{1020.0f, 200.0f};
constexpr glm::vec2 kListPosition{0.0f, -800.0f};
constexpr glm::vec2 kItem{160.0f, 160.0f};
// Also sets the width of the list's content, so the items and the scrolling range stay in step;
// items 160 wide leave a gap of 20.
constexpr float kItemStep = 180.0f;
constexpr glm::vec2 kRecordedMark{56.0f, 56.0f};
constexpr glm::vec2 kHome{160.0f, 160.0f};
constexpr glm::vec2 kHomePosition{110.0f, -110.0f};  // from the top-left corner
constexpr glm::vec2 kStartButton{420.0f, 180.0f};
constexpr glm::vec2 kStartButtonPosition{0.0f, -500.0f};
constexpr int kFontSize = 44;
constexpr int kTimeFontSize = 80;
constexpr float kSlide = 0.3f;
constexpr float kFade = 0.25f;
constexpr engine::Color kSceneColor{0.98f, 0.95f, 0.86f, 1.0f};
constexpr engine::Color kTextColor{0.25f, 0.2f, 0.15f, 1.0f};
constexpr engine::Color kButtonColor{0.45f, 0.75f, 0.35f, 1.0f};
constexpr engine::Color kRecordColor{0.9f, 0.35f, 0.3f, 1.0f};
constexpr engine::Color kOnColor{0.95f, 0.8f, 0.2f, 1.0f};
constexpr engine::Color kItemColor{0.8f, 0.9f, 1.0f, 1.0f};
constexpr engine::Color kMarkColor{0.3f, 0.75f, 0.35f, 1.0f};
constexpr engine::Color kVariantColor{0.75f, 0.9f, 0.75f, 1.0f};
constexpr engine::Color kStartColor{1.0f, 0.93f, 0.75f, 1.0f};
}  // namespace layout

constexpr int kDefaultPages = 13;  // the book's pages, when no project context holds them

ui::Text* Label(ui::RectTransform* rect, const std::string& text, int fontSize = layout::kFontSize) {
    auto* label = rect->GameObject()->AddComponent<ui::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(layout::kTextColor);
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    // Labels lie on top of buttons and toggles; if they took raycasts they would catch the taps
    // meant for the control beneath.
    label->SetRaycastTarget(false);
    return label;
}

// A toggle whose children "Background" and "Checkmark" are its off and on looks.
ui::Toggle* MakeLookToggle(const std::string& name, engine::Transform* parent, glm::vec2 size,
                           glm::vec2 position, const std::string& offArt, const std::string& onArt,
                           engine::Color offColor) {
    ui::RectTransform* rect = Rect(name, parent, size, position);
    auto* hit = rect->GameObject()->AddComponent<ui::Image>();
    // The clear image draws nothing but gives the toggle a hit area of its full size, whichever
    // look is showing.
    hit->SetColor(engine::Color::Clear());
    auto* toggle = rect->GameObject()->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(hit);
    ui::RectTransform* off = ui::RectTransform::Create("Background", rect);
    off->Stretch();
    Picture(off, offArt, offColor);
    ui::RectTransform* on = ui::RectTransform::Create("Checkmark", rect);
    on->Stretch();
    Picture(on, onArt, layout::kOnColor);
    // Unlike the ring in MakeChoice, this look is not handed to the toggle as its check graphic.
    // It starts inactive so that just the off look shows at first, and the child names are what
    // tells the two looks apart.
    on->GameObject()->SetActive(false);
    return toggle;
}

// A small choice toggle with a ring that shows while it is on.
ui::Toggle* MakeChoice(const std::string& name, engine::Transform* parent, float x, const std::string& art,
                       engine::Color fallback) {
    // The x comes from the caller, while the height is the same for all choices, so backgrounds,
    // icons and titles form one row.
    ui::RectTransform* rect = Rect(name, parent, layout::kChoice, {x, layout::kChoicesAbove});
    auto* toggle = rect->GameObject()->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(Picture(rect, art, fallback, true));
    ui::RectTransform* ring = ui::RectTransform::Create("Chosen", rect);
    ring->Stretch();
    toggle->SetCheckGraphic(Picture(ring, "record/chosen.png", layout::kOnColor));
    return toggle;
}

// Makes an object that can be shown and hidden as a whole, fading both ways in the same time. The
// pager, the controls and the list start hidden; the start screen and the pager buttons do not.
ui::UIView* MakeView(ui::RectTransform* rect, bool startHidden) {
    auto* view = rect->GameObject()->AddComponent<ui::UIView>();
    rect->GameObject()->AddComponent<ui::CanvasGroup>();
    view->SetStartHidden(startHidden);
    view->ShowBehavior().animation = {.fade = true, .duration = layout::kFade};
    view->HideBehavior().animation = {.fade = true, .duration = layout::kFade};
    return view;
}

// One page of the pager: its number, its decorations with their choices.
void MakePage(int number, engine::Transform* container) {
    using namespace layout;
    // The number goes into object names, localization terms and picture paths alike: page 3 uses
    // the term "record/page/3" and the picture "record/background/page-3-1.png" for its first
    // background.
    const std::string n = std::to_string(number);
    const Project::SO::PageDecorationAssets::Page& assets =
        Project::SO::PageDecorationAssets::ForPage(number);
    // Besides the page itself this returns the containers of its backgrounds, icons and titles,
    // which the controllers below are pointed at.
    const Project::Helper::SceneWidgets::BookPage book =
        Project::Helper::SceneWidgets::MakeBookPage("RecordPage #" + n, number, container, kSlide);
    ui::RectTransform* page = book.page;
    ui::Text* chinese = Label(Rect("Chinese", page, kPageNumber, {0.0f, kPageNumberAbove}), "");
    // The label is created empty because its text comes from this term.
    chinese->GameObject()->AddComponent<ui::Localize>()->SetTerm("record/page/" + n);
    // Made inactive, 60 units below the other page number.
    Label(Rect("English", page, kPageNumber, {0.0f, kPageNumberAbove - 60.0f}), "Page " + n)
        ->GameObject()
        ->SetActive(false);

    // The choices: the toggles are the direct children of each controller's object.
    ui::RectTransform* backgroundChoices = Rect("BackgroundChoices", page, kPage, {0.0f, 0.0f});
    // The group lets one background be on at a time. The icon choices below get no group, so
    // several icons can be on together.
    auto* backgroundGroup = backgroundChoices->GameObject()->AddComponent<ui::ToggleGroup>();
    for (int k = 0; k < kBackgroundVariants; ++k) {
        MakeChoice("Background " + std::to_string(k + 1), backgroundChoices,
                   kBackgroundChoicesLeft + k * kChoiceStep,
                   "record/background/page-" + n + "-" + std::to_string(k + 1) + ".png", kVariantColor)
            ->SetGroup(backgroundGroup);
    }
    // The controller sits on the object whose direct children are the toggles, so other children
    // added here would take up child indexes too.
    auto* background = backgroundChoices->GameObject()->AddComponent<Component::BackgroundController>();
    background->data = assets.background;
    background->backgroundContainer = book.backgrounds;

    ui::RectTransform* iconChoices = Rect("IconChoices", page, kPage, {0.0f, 0.0f});
    // One toggle for each field name; the name serves both as the object's name and as the
    // picture's file name.
    for (std::size_t i = 0; i < PageIcon::FieldNames.size(); ++i) {
        const std::string flag = PageIcon::FieldNames[i];
        MakeChoice(flag, iconChoices, kIconChoicesLeft + static_cast<float>(i) * kChoiceStep,
                   "record/icon/" + flag + ".png", kMarkColor);
    }
    auto* icon = iconChoices->GameObject()->AddComponent<Component::IconController>();
    icon->data = assets.icon;
    icon->iconContainer = book.icons;

    ui::RectTransform* titleChoices = Rect("TitleChoices", page, kPage, {0.0f, 0.0f});
    auto* titleGroup = titleChoices->GameObject()->AddComponent<ui::ToggleGroup>();
    // The order matters: VariantController stores the child index of the tapped toggle and shows
    // the title with that index in titleContainer. "Title 2" is child 1, shows variant 1 and uses
    // the picture ending in "-2.png".
    for (int k = 0; k < kTitleVariants; ++k) {
        MakeChoice("Title " + std::to_string(k + 1), titleChoices, kTitleChoicesLeft + k * kChoiceStep,
                   "record/title/page-" + n + "-" + std::to_string(k + 1) + ".png", kOnColor)
            ->SetGroup(titleGroup);
    }
    auto* title = titleChoices->GameObject()->AddComponent<Component::TitleController>();
    // The controller shares ownership of the page's title data, and it reads and writes the choice
    // there.
    title->data = assets.title;
    title->titleContainer = book.titles;
}

// Builds a page and a model for each page number, then the two buttons. Pages, models and buttons
// are siblings in that order, so the models are drawn over the pages and the buttons over both.
View::PageView* MakePager(engine::Transform* canvas, int pages) {
    using namespace layout;
    ui::RectTransform* pager = ui::RectTransform::Create("Pager", canvas);
    pager->Stretch();
    auto* view = pager->GameObject()->AddComponent<View::PageView>();
    view->uiView = MakeView(pager, true);
    ui::RectTransform* pageContainer = Rect("Pages", pager, kPage, kPagePosition);
    for (int page = 1; page <= pages; ++page) MakePage(page, pageContainer);
    ui::RectTransform* modelContainer = Rect("Models", pager, kPage, kPagePosition);
    // Runs in the same page order as the loop above, so a page and its model can be matched by
    // their position in the two containers.
    for (int page = 1; page <= pages; ++page) Project::Helper::PageModelObject::Create(page, modelContainer);
    ui::RectTransform* buttons = Rect("PagerButtons", pager, kPage, kPagePosition);
    // The buttons have a view of their own, inside the pager's, so they can be hidden while the
    // page stays visible.
    view->buttonView = MakeView(buttons, false);
    view->previousButton = MakeButton("PreviousButton", buttons, kPagerButton, {-kPagerButtonRight, 0.0f},
                                      "record/previous.png", kButtonColor);
    view->nextButton = MakeButton("NextButton", buttons, kPagerButton, {kPagerButtonRight, 0.0f},
                                  "record/next.png", kButtonColor);
    view->pageContainer = pageContainer;
    view->modelContainer = modelContainer;
    return view;
}

View::ControllerView* MakeControls(engine::Transform* canvas) {
    using namespace layout;
    ui::RectTransform* controls = ui::RectTransform::Create("Controls", canvas);
    controls->Stretch();
    controls->GameObject()->AddComponent<platform::media::AudioSource>();
    auto* view = controls->GameObject()->AddComponent<View::ControllerView>();
    view->uiView = MakeView(controls, true);
    view->recordToggle = MakeLookToggle("RecordToggle", controls, kControl, kRecordPosition,
                                        "record/record.png", "record/stop.png", kRecordColor);
    view->playToggle = MakeLookToggle("PlayToggle", controls, kControl, kPlayPosition, "record/play.png",
                                      "record/stop.png", kButtonColor);
    ui::RectTransform* labelRect = Rect("PageLabel", controls, kPageLabel, kPageLabelPosition);
    ui::Text* label = Label(labelRect, "");
    // Sits beside the Localize component so that the page text's term can be given parameters.
    labelRect->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    labelRect->GameObject()->AddComponent<ui::Localize>()->SetTerm("record/page-text");
    view->pageLabel = label;
    ui::RectTransform* time = Rect("TimeDisplay", controls, kTime, kTimePosition);
    auto* display = time->GameObject()->AddComponent<ui::CanvasGroup>();
    // The display is active but invisible until its alpha is raised. The group's alpha covers both
    // the picture and the time label inside it.
    display->SetAlpha(0.0f);
    Picture(time, "record/time.png", kOnColor);
    ui::RectTransform* timeLabel = ui::RectTransform::Create("TimeLabel", time);
    timeLabel->Stretch();
    Label(timeLabel, "30", kTimeFontSize);
    view->timeDisplay = display;
    return view;
}

// Builds the horizontal list as nested objects: the list, a scroll area, a viewport and the
// content that holds one toggle per page. The scroll area and the viewport stretch to the list's
// size, so the visible width is 1020, between five and six items.
View::ItemView* MakeList(engine::Transform* canvas, int pages) {
    using namespace layout;
    ui::RectTransform* list = Rect("PageList", canvas, kList, kListPosition);
    auto* view = list->GameObject()->AddComponent<View::ItemView>();
    view->uiView = MakeView(list, true);
    ui::RectTransform* scrollRect = ui::RectTransform::Create("Scroll", list);
    scrollRect->Stretch();
    auto* scroll = scrollRect->GameObject()->AddComponent<ui::ScrollRect>();
    auto* drag = scrollRect->GameObject()->AddComponent<ui::Image>();
    // Invisible, but it gives the scroll area something to hit, so a drag can also begin in the
    // gaps between items.
    drag->SetColor(engine::Color::Clear());
    ui::RectTransform* viewport = ui::RectTransform::Create("Viewport", scrollRect);
    viewport->Stretch();
    ui::RectTransform* content = ui::RectTransform::Create("Content", viewport);
    // Anchored to the viewport's left edge and stretched over its height. With the pivot on the
    // left as well, extra pages make the content grow to the right.
    content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    content->SetPivot({0.0f, 0.5f});
    // The width is absolute because both x anchors are 0: 13 pages give 2340, which leaves 1320 to
    // scroll in a list of 1020. The height of 0 adds nothing to the stretched height.
    content->SetSizeDelta({kItemStep * static_cast<float>(pages), 0.0f});
    content->SetAnchoredPosition({0.0f, 0.0f});
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    scroll->SetVertical(false);
    auto* group = content->GameObject()->AddComponent<ui::ToggleGroup>();
    for (int page = 1; page <= pages; ++page) {
        const std::string n = std::to_string(page);
        // Each item starts half a gap into its step: page 1 is at x = 10, page 2 at 190, page 3 at
        // 370.
        ui::RectTransform* item = Rect(
            "RecordItem #" + n, content, kItem,
            {kItemStep * static_cast<float>(page - 1) + (kItemStep - kItem.x) * 0.5f, 0.0f}, {0.0f, 0.5f});
        auto* toggle = item->GameObject()->AddComponent<ui::Toggle>();
        toggle->SetTargetGraphic(Picture(item, "record/item.png", kItemColor, true));
        ui::RectTransform* selected = ui::RectTransform::Create("Selected", item);
        selected->Stretch();
        toggle->SetCheckGraphic(Picture(selected, "record/item-selected.png", kOnColor));
        ui::RectTransform* number = ui::RectTransform::Create("Label", item);
        number->Stretch();
        Label(number, n);
        // Placed from the item's top-right corner, 33.6 units in and down (56 * 0.6).
        ui::RectTransform* mark = Rect("Recorded", item, kRecordedMark,
                                       {-kRecordedMark.x * 0.6f, -kRecordedMark.y * 0.6f}, {1.0f, 1.0f});
        Picture(mark, "record/recorded.png", kMarkColor);
        // Hidden at first; the mark is made for each item, so showing it later needs no new
        // object.
        mark->GameObject()->SetActive(false);
        toggle->SetGroup(group);
        // The list opens with page 1 selected, and no listener is told, since this is a starting
        // state and not a tap.
        toggle->SetIsOnWithoutNotify(page == 1);
    }
    view->scrollRect = scroll;
    view->itemContainer = content;
    return view;
}

// The RecordView sits on the canvas object, not on the start screen, so it does not depend on the
// start screen being shown. The home button is created after the start screen and under the
// canvas, so it is drawn in front and remains when the start screen hides.
RecordView* MakeStartAndHome(ui::RectTransform* canvas) {
    using namespace layout;
    auto* view = canvas->GameObject()->AddComponent<RecordView>();
    ui::RectTransform* start = ui::RectTransform::Create("StartView", canvas);
    start->Stretch();
    Picture(start, "record/start.png", kStartColor, true);  // covers what waits behind it
    view->startView = MakeView(start, false);
    view->startButton = MakeButton("StartButton", start, kStartButton, kStartButtonPosition,
                                   "record/start-button.png", kButtonColor);
    // The label is a child of the button and so moves with it; its text comes from the term.
    ui::RectTransform* startLabel = ui::RectTransform::Create("Label", view->startButton->Transform());
    startLabel->Stretch();
    Label(startLabel, "")->GameObject()->AddComponent<ui::Localize>()->SetTerm("record/start");
    view->homeButton =
        MakeButton("HomeButton", canvas, kHome, kHomePosition, "record/home.png", kButtonColor, {0.0f, 1.0f});
    return view;
}

}  // namespace

const char* RecordSceneData::SceneName() {
    // The string is static so that the returned pointer stays valid after the call; a local string
    // would leave it dangling.
    static const std::string name = GlobalData::ToString(GlobalData::SceneName::Record);
    return name.c_str();
}

void RecordSceneData::DecorateCountdown() {
    Project::Helper::PopupTemplates::SetDecorator(
        Project::Helper::PopupHelper::Countdown, [](ui::UIPopup& popup) {
            engine::GameObject* root = popup.GameObject();
            // Finds an image by its object's name, and the first match wins. If a name is absent
            // the result is null, and the count's field is then null too.
            auto find = [root](const char* name) -> ui::Image* {
                for (auto* image : root->GetComponentsInChildren<ui::Image>(true)) {
                    if (image->GameObject()->Name() == name) return image;
                }
                return nullptr;
            };
            auto* count = root->AddComponent<Component::Countdown>();
            count->num3 = find("Num3");
            count->num2 = find("Num2");
            count->num1 = find("Num1");
        });
}

void RecordSceneData::Register() {
    DecorateCountdown();
    // Registers just the function; the scene's objects are created when Build is called.
    engine::SceneManager::RegisterScene(SceneName(), &RecordSceneData::Build);
}

void RecordSceneData::Build(engine::Scene&) {
    // The decorator list starts over with a frame-loop reset; the scene's count goes with the scene.
    DecorateCountdown();
    // One page view, model and list item per page of the book.
    auto* pageModel =
        platform::di::ProjectContext::Get().GetContainer().TryResolve<Project::Model::PageModel>();
    // The page model is optional: without one in the project container the book is taken to have
    // 13 pages.
    const int pages = pageModel ? pageModel->TotalPages() : kDefaultPages;
    ui::RectTransform* canvas = ui::RectTransform::Create("RecordCanvas");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = canvas->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(layout::kReference);
    // Weighs the width and the height equally when the screen's shape differs from 1080 x 1920.
    scaler->SetMatchWidthOrHeight(0.5f);
    // Created first, so it lies behind everything else on the canvas.
    ui::RectTransform* background = ui::RectTransform::Create("Background", canvas);
    background->Stretch();
    Picture(background, "record/scene.png", layout::kSceneColor);

    // The order sets what covers what: the start screen comes after the pager, the controls and
    // the list and so lies over them.
    View::PageView* pageView = MakePager(canvas, pages);
    View::ControllerView* controllerView = MakeControls(canvas);
    View::ItemView* itemView = MakeList(canvas, pages);
    RecordView* recordView = MakeStartAndHome(canvas);

    auto* context =
        engine::GameObject::Create("SceneContext")->AddComponent<platform::di::SceneContextComponent>();
    // The views must be set before the move below, which hands the installer to the context and
    // leaves this pointer empty.
    auto installer = std::make_unique<RecordInstaller>();
    installer->recordView = recordView;
    installer->controllerView = controllerView;
    installer->itemView = itemView;
    installer->pageView = pageView;
    context->AddInstaller(std::move(installer));
    context->AddInstaller(std::make_unique<RecordSettingsInstaller>());
}

}  // namespace zorp::Scene::Record
