/*
 * Builds the whole Cloud scene in code: a camera, a canvas with four views, and the context that
 * starts the presenters. Register hands Build to the scene manager. Build calls one builder per
 * view, and each returns its component with the handles to its buttons and containers filled in.
 * The views must exist before the context's installers are added, because the first installer
 * binds them. The order of children carries meaning: a page's sheet and model are found by
 * position.
 */
#include "app/scenes/cloud/CloudSceneData.h"

#include <cstdio>
#include <fstream>
#include <glm/vec2.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "app/helpers/TextureExtensions.h"
#include "app/scenes/cloud/CaptureView.h"
#include "app/scenes/cloud/CloudInstaller.h"
#include "app/scenes/cloud/CloudPageModel.h"
#include "app/scenes/cloud/CloudSettingsInstaller.h"
#include "app/scenes/cloud/CloudView.h"
#include "app/scenes/cloud/DetailView.h"
#include "app/scenes/cloud/UploadPopup.h"
#include "app/scenes/cloud/UploadView.h"
#include "platform/di/Container.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ImageConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Cloud {
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

// Every layout number of the scene, in canvas units of a portrait phone (y up from the centre).
namespace layout {
// Half of this is the reach from the centre: x runs from -540 to 540 and y from -960 to 960 on a
// screen of this shape.
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr glm::vec2 kTitle{900.0f, 120.0f};
// The "Above" values are the y of an element's centre, not of its edge: the title, 120 high at
// 700, spans 640 to 760. Negative values lie below the centre.
constexpr float kTitleAbove = 700.0f;
constexpr glm::vec2 kHome{200.0f, 120.0f};
constexpr glm::vec2 kHomeAt{-400.0f, 840.0f};
constexpr glm::vec2 kEdit{420.0f, 160.0f};
constexpr float kEditAbove = -200.0f;
constexpr glm::vec2 kBookInput{800.0f, 110.0f};
// Spans 785 to 895, which leaves 25 units above the first row's upper edge at 760.
constexpr float kBookInputAbove = 840.0f;
constexpr float kRowsTop = 760.0f;  // upper edge of the first row
// The distance from one row to the next; the row itself is 104 high, which leaves a gap of 8.
constexpr float kRowHeight = 112.0f;
constexpr glm::vec2 kRow{1000.0f, 104.0f};
constexpr glm::vec2 kPageText{260.0f, 90.0f};
// The "At" values are x offsets from the row's centre. With their widths, the parts of a row span
// -470 to -210 (text), -154 to -26 (thumbnail), 35 to 185 (capture) and 255 to 405 (record), so a
// wider part soon touches its neighbour.
constexpr float kPageTextAt = -340.0f;
constexpr glm::vec2 kThumbnail{128.0f, 96.0f};  // 4:3, as the pictures
constexpr float kThumbnailAt = -90.0f;
constexpr glm::vec2 kRowButton{150.0f, 90.0f};
constexpr float kCaptureAt = 110.0f;
constexpr float kRecordAt = 330.0f;
constexpr glm::vec2 kListButton{320.0f, 130.0f};
// The buttons reach up to -755. Row n's slot ends at 760 - 112n, so 13 rows end at -696 and stay
// clear, while a 14th would end at -808 and run into them.
constexpr float kListButtonsAbove = -820.0f;
// Each button's distance from the middle: at 320 wide, the pair spans -360 to -40 and 40 to 360.
constexpr float kListButtonSpread = 200.0f;
constexpr glm::vec2 kPage{960.0f, 720.0f};  // 4:3, as the pictures
// The page spans -240 to 480 in height, clear of the capture buttons, whose upper edge is at -455.
// What overlaps the page on the screen ends up in the saved picture.
constexpr float kPageAbove = 120.0f;
constexpr float kCaptureButtonsAbove = -520.0f;
constexpr int kFontSize = 44;
constexpr engine::Color kBackground{0.86f, 0.94f, 1.0f, 1.0f};
constexpr engine::Color kPanel{1.0f, 0.97f, 0.9f, 1.0f};
constexpr engine::Color kRowColor{1.0f, 1.0f, 1.0f, 0.85f};
constexpr engine::Color kFrame{0.8f, 0.78f, 0.74f, 1.0f};
constexpr engine::Color kSubmit{0.45f, 0.75f, 0.35f, 1.0f};
constexpr engine::Color kCancel{0.9f, 0.45f, 0.4f, 1.0f};
constexpr engine::Color kOn{0.35f, 0.6f, 0.9f, 1.0f};
constexpr engine::Color kOff{0.7f, 0.7f, 0.7f, 1.0f};
constexpr engine::Color kPaper{0.98f, 0.96f, 0.9f, 1.0f};
constexpr engine::Color kText{0.25f, 0.2f, 0.15f, 1.0f};
constexpr float kViewMove = 0.3f;
}  // namespace layout

ui::RectTransform* Rect(const std::string& name, engine::Transform* parent, glm::vec2 size, glm::vec2 at) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    // Measured from the parent's centre, so `at` keeps its meaning whatever the parent's size.
    rect->Place({0.5f, 0.5f}, size, at);
    return rect;
}

ui::Image* AddImage(ui::RectTransform* rect, engine::Color color) {
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    image->SetColor(color);
    return image;
}

ui::Text* AddLabel(engine::Transform* parent, const std::string& name, glm::vec2 size, glm::vec2 at,
                   const std::string& term) {
    ui::RectTransform* rect = Rect(name, parent, size, at);
    auto* text = rect->GameObject()->AddComponent<ui::Text>();
    text->SetFontSize(layout::kFontSize);
    text->SetColor(layout::kText);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    // A label lies over its button; if it took touches, it would catch the press meant for the
    // button.
    text->SetRaycastTarget(false);
    // An empty term leaves the text without Localize, as needed where the text is typed by the
    // user.
    if (!term.empty()) rect->GameObject()->AddComponent<ui::Localize>()->SetTerm(term);
    return text;
}

// The image is both the button's graphic and its touch area, so its raycast target stays on,
// unlike the label's. The object's name also serves as the button name.
ui::UIButton* AddButton(engine::Transform* parent, const std::string& name, glm::vec2 size, glm::vec2 at,
                        engine::Color color, const std::string& term) {
    ui::RectTransform* rect = Rect(name, parent, size, at);
    auto* image = AddImage(rect, color);
    auto* button = rect->GameObject()->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    if (!term.empty()) AddLabel(rect, "Label", size, {0, 0}, term);
    auto* uiButton = rect->GameObject()->AddComponent<ui::UIButton>();
    uiButton->SetButtonName(name);
    return uiButton;
}

// A row button whose "On" and "Off" children show whether the page has the thing.
ui::UIButton* AddOnOffButton(engine::Transform* parent, const std::string& name, float at,
                             const std::string& term) {
    // The empty term leaves out the button's own label, since each state child brings one.
    ui::UIButton* button = AddButton(parent, name, layout::kRowButton, {at, 0}, layout::kPanel, "");
    // This loop does not choose a state; it only creates both children, under the names that tell
    // them apart.
    for (const char* state : {"On", "Off"}) {
        ui::RectTransform* child = ui::RectTransform::Create(state, button->Transform());
        child->Stretch();
        ui::Image* image = AddImage(child, std::string(state) == "On" ? layout::kOn : layout::kOff);
        image->SetRaycastTarget(false);
        AddLabel(child, "Label", layout::kRowButton, {0, 0}, term);
    }
    return button;
}

ui::UIView* AddView(ui::RectTransform* rect, const std::string& name, bool hidden) {
    auto* view = rect->GameObject()->AddComponent<ui::UIView>();
    view->SetViewCategory(CloudSceneData::SceneName);
    view->SetViewName(name);
    // The start state must match CloudPresenter's main screen: cloud and detail views shown,
    // upload and capture hidden.
    view->SetStartHidden(hidden);
    view->ShowBehavior().animation = {
        .move = true, .direction = ui::MoveDirection::Right, .duration = layout::kViewMove};
    view->HideBehavior().animation = {
        .move = true, .direction = ui::MoveDirection::Left, .duration = layout::kViewMove};
    return view;
}

ui::RectTransform* FullScreen(const std::string& name, engine::Transform* parent) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Stretch();
    return rect;
}

CloudView* BuildMain(engine::Transform* canvas) {
    ui::RectTransform* rect = FullScreen("CloudView", canvas);
    AddImage(rect, layout::kBackground);
    AddLabel(rect, "Title", layout::kTitle, {0, layout::kTitleAbove}, "cloud/title");
    auto* view = rect->GameObject()->AddComponent<CloudView>();
    view->uiView = AddView(rect, "CloudView", false);
    view->homeButton =
        AddButton(rect, "HomeButton", layout::kHome, layout::kHomeAt, layout::kPanel, "cloud/home");
    return view;
}

view::DetailView* BuildDetail(engine::Transform* canvas) {
    // The panel is 80 larger than the button each way, a border of 40 on every side: 500 x 240.
    ui::RectTransform* rect =
        Rect("DetailView", canvas, {layout::kEdit.x + 80, layout::kEdit.y + 80}, {0, layout::kEditAbove});
    AddImage(rect, layout::kPanel);
    auto* view = rect->GameObject()->AddComponent<view::DetailView>();
    view->uiView = AddView(rect, "DetailView", false);
    view->editButton = AddButton(rect, "EditButton", layout::kEdit, {0, 0}, layout::kSubmit, "cloud/edit");
    return view;
}

void BuildRow(engine::Transform* container, int page) {
    // Half a row is added back to get from the slot's lower edge to its centre: page 1 gives 760 -
    // 112 * 0.5 = 704, page 2 gives 592.
    const float centre = layout::kRowsTop - layout::kRowHeight * (static_cast<float>(page) - 0.5f);
    char name[16];
    std::snprintf(name, sizeof(name), "Row %02d", page);
    ui::RectTransform* row = Rect(name, container, layout::kRow, {0, centre});
    AddImage(row, layout::kRowColor);
    row->GameObject()->AddComponent<platform::media::AudioSource>();

    ui::RectTransform* text = Rect("PageText", row, layout::kPageText, {layout::kPageTextAt, 0});
    auto* label = text->GameObject()->AddComponent<ui::Text>();
    label->SetFontSize(layout::kFontSize);
    label->SetColor(layout::kText);
    label->SetRaycastTarget(false);
    // This is what sets the text apart from an AddLabel one: the rows share a single term, and the
    // params manager lets each row fill in its own value.
    text->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    text->GameObject()->AddComponent<ui::Localize>()->SetTerm("cloud/page-text");

    ui::RectTransform* frame = Rect("Default", row, layout::kThumbnail, {layout::kThumbnailAt, 0});
    AddImage(frame, layout::kFrame)->SetRaycastTarget(false);
    ui::RectTransform* thumbnail = Rect("Thumbnail", row, layout::kThumbnail, {layout::kThumbnailAt, 0});
    // The thumbnail has the frame's size and place but starts fully transparent, so the frame
    // shows until the thumbnail is given a picture and a visible colour.
    AddImage(thumbnail, engine::Color::Clear())->SetRaycastTarget(false);

    AddOnOffButton(row, "CaptureButton", layout::kCaptureAt, "cloud/capture");
    AddOnOffButton(row, "RecordButton", layout::kRecordAt, "cloud/record");
}

view::UploadView* BuildUpload(engine::Transform* canvas) {
    ui::RectTransform* rect = FullScreen("UploadView", canvas);
    AddImage(rect, layout::kBackground);
    auto* view = rect->GameObject()->AddComponent<view::UploadView>();
    view->uiView = AddView(rect, "UploadView", true);

    ui::RectTransform* input = Rect("BookInput", rect, layout::kBookInput, {0, layout::kBookInputAbove});
    AddImage(input, engine::Color::White());
    // No term here: the input field writes the typed text into this label, while the placeholder
    // is a translated one.
    ui::Text* inputText = AddLabel(input, "Text", layout::kBookInput, {0, 0}, "");
    ui::Text* placeholder = AddLabel(input, "Placeholder", layout::kBookInput, {0, 0}, "cloud/book-name");
    auto* field = input->GameObject()->AddComponent<ui::InputField>();
    field->SetTextComponent(inputText);
    field->SetPlaceholder(placeholder);
    view->bookInput = field;

    // Stretched over the whole view, so its centre is the view's centre and the row positions can
    // be used unchanged.
    ui::RectTransform* items = FullScreen("Items", rect);
    for (int page = 1; page <= CloudSceneData::PageCount; ++page) BuildRow(items, page);
    view->itemContainer = items;

    view->cancelButton =
        AddButton(rect, "CancelButton", layout::kListButton,
                  {-layout::kListButtonSpread, layout::kListButtonsAbove}, layout::kCancel, "cloud/cancel");
    view->uploadButton =
        AddButton(rect, "UploadButton", layout::kListButton,
                  {layout::kListButtonSpread, layout::kListButtonsAbove}, layout::kSubmit, "cloud/upload");
    return view;
}

view::CaptureView* BuildCapture(engine::Transform* canvas) {
    ui::RectTransform* rect = FullScreen("CaptureView", canvas);
    AddImage(rect, layout::kBackground);
    auto* view = rect->GameObject()->AddComponent<view::CaptureView>();
    view->uiView = AddView(rect, "CaptureView", true);

    ui::RectTransform* pages = Rect("Pages", rect, layout::kPage, {0, layout::kPageAbove});
    // Same place and size as the pages, and created after them so that the models are drawn on
    // top.
    ui::RectTransform* models = Rect("Models", rect, layout::kPage, {0, layout::kPageAbove});
    // Pages are added in rising order and must stay so: CaptureView takes child k as page k + 1
    // and ignores names. Each turn adds one sheet and one model, which keeps the two containers in
    // step.
    for (int page = 1; page <= CloudSceneData::PageCount; ++page) {
        ui::RectTransform* sheet = FullScreen("Page - " + std::to_string(page), pages);
        ui::Image* image = AddImage(sheet, layout::kPaper);
        image->SetRaycastTarget(false);
        if (auto art = CloudSceneData::LoadPageArt(page)) {
            image->SetSprite(Project::Helper::TextureExtensions::ToSprite(art));
            // The image colour tints the sprite, so the paper colour gives way to white once there
            // is art. Without art the plain paper sheet remains.
            image->SetColor(engine::Color::White());
        }
        // Page 1 is only a starting state; the view's `currentIndex` stays 0 until an
        // OpenCaptureSignal picks a page.
        sheet->GameObject()->SetActive(page == 1);
        MakePageModel(page, models)->SetActive(page == 1);
    }
    view->pageContainer = pages;
    view->modelContainer = models;

    view->cancelButton = AddButton(rect, "CancelButton", layout::kListButton,
                                   {-layout::kListButtonSpread, layout::kCaptureButtonsAbove},
                                   layout::kCancel, "cloud/cancel");
    view->submitButton =
        AddButton(rect, "SubmitButton", layout::kListButton,
                  {layout::kListButtonSpread, layout::kCaptureButtonsAbove}, layout::kSubmit, "cloud/submit");
    return view;
}

}  // namespace

void CloudSceneData::Register() {
    engine::SceneManager::RegisterScene(SceneName, &CloudSceneData::Build);
    // Done with the registration and not in Build, so loading the scene again does not repeat it.
    Common::UploadPopup::Install();
}

std::filesystem::path CloudSceneData::PageArtPath(int page) {
    char name[32];
    // Two digits with a leading zero: page 7 is "page-07.png".
    std::snprintf(name, sizeof(name), "page-%02d.png", page);
    return std::filesystem::path(engine::Application::StreamingAssetsPath()) / "cloud" / name;
}

std::shared_ptr<engine::Texture2D> CloudSceneData::LoadPageArt(int page) {
    const std::filesystem::path path = PageArtPath(page);
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, so it takes the same path as an empty one:
    // nothing is decoded, `error` stays empty and the warning gives only the path.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    std::string error;
    auto texture = bytes.empty() ? nullptr : platform::media::ImageConversion::LoadImage(bytes, &error);
    if (!texture) {
        engine::Log::Warning("CloudSceneData: no picture of page " + std::to_string(page) + " at " +
                             path.string() + (error.empty() ? "" : ": " + error));
    }
    // May be null; the caller has to cope with a page without art.
    return texture;
}

void CloudSceneData::Build(engine::Scene&) {
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(layout::kBackground);

    ui::RectTransform* canvasRect = ui::RectTransform::Create("CloudCanvas");
    canvasRect->GameObject()->AddComponent<ui::Canvas>();
    auto* scaler = canvasRect->GameObject()->AddComponent<ui::CanvasScaler>();
    scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(layout::kReference);
    // Halfway between matching the width and matching the height, so a screen of another shape is
    // not scaled by one side alone.
    scaler->SetMatchWidthOrHeight(0.5f);

    // Later views are drawn over earlier ones, so the detail panel must follow the main view,
    // whose background fills the screen. They are siblings, which is why the presenters show and
    // hide them separately.
    CloudView* cloudView = BuildMain(canvasRect);
    view::DetailView* detailView = BuildDetail(canvasRect);
    view::UploadView* uploadView = BuildUpload(canvasRect);
    view::CaptureView* captureView = BuildCapture(canvasRect);

    auto* context =
        engine::GameObject::Create("SceneContext")->AddComponent<platform::di::SceneContextComponent>();
    // The pointers are captured by value because the installer can run after Build has returned;
    // the views themselves belong to the scene's objects.
    context->AddInstaller([=](platform::di::Container& container) {
        container.BindInstance(*cloudView);
        container.BindInstance(*detailView);
        container.BindInstance(*uploadView);
        container.BindInstance(*captureView);
    });
    // Added after the views' installer, since the presenters bound here take those views in their
    // constructors.
    context->AddInstaller(std::make_unique<CloudInstaller>());
    context->AddInstaller(std::make_unique<CloudSettingsInstaller>());
}

}  // namespace zorp::Scene::Cloud
