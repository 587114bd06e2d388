/*
 * Builds the popups in code and registers a builder for each popup name. Most builders start from
 * MakeFrame, which makes the root, the overlay and the panel, then add labels and buttons to the
 * panel and tell the popup about them. A decorator stored under the popup's name runs once the
 * content is in place, so it has to be set before the popup is built. Countdown alone behaves
 * differently without one: it then gets a count of its own.
 */
#include "app/helpers/popups/PopupTemplates.h"

#include <map>
#include <vector>

#include "app/helpers/PopupHelper.h"
#include "app/helpers/popups/CountdownStandIn.h"
#include "platform/engine/FrameLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/PopupRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zorp::Project::Helper {
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

// Every layout number of the popups, in popup-layer units (the layer's reference is 1080 x 1920).
namespace layout {
constexpr glm::vec2 kPanel{880, 560};
constexpr glm::vec2 kToastPanel{760, 160};
constexpr float kToastAbove = -700;  // anchored below the centre, near the bottom
constexpr glm::vec2 kMessage{780, 280};
// The message spans -60 to 220 around the panel's centre, which leaves 50 between it and the top
// of the buttons at -110.
constexpr float kMessageAbove = 80;
constexpr glm::vec2 kTitle{780, 100};
constexpr float kTitleAbove = 180;
constexpr glm::vec2 kButton{260, 120};
constexpr float kButtonsAbove = -170;
// Two buttons 260 wide at -170 and 170 leave a gap of 80 between them and end 300 from the centre,
// inside the panel's 440.
constexpr float kButtonSpread = 170;  // either side of the centre for two buttons
constexpr glm::vec2 kDigit{300, 300};
constexpr int kMessageFontSize = 44;
constexpr int kDigitFontSize = 220;
constexpr engine::Color kDim{0, 0, 0, 0.55f};
constexpr engine::Color kPanelColor{1.0f, 0.97f, 0.9f, 1};
constexpr engine::Color kTextColor{0.25f, 0.2f, 0.15f, 1};
constexpr engine::Color kSubmitColor{0.45f, 0.75f, 0.35f, 1};
constexpr engine::Color kCancelColor{0.9f, 0.45f, 0.4f, 1};
constexpr engine::Color kTransitionColor{1.0f, 0.85f, 0.4f, 1};
constexpr float kTransitionFade = 0.3f;
}  // namespace layout

// The map is created on first use and is not deleted, so it stays usable during shutdown. A reset
// of the frame loop empties it but keeps the object, so the pointer held by the reset callback
// remains valid.
std::map<std::string, PopupTemplates::Decorator>& Decorators() {
    static auto* decorators = [] {
        auto* created = new std::map<std::string, PopupTemplates::Decorator>();
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *decorators;
}

// The popup component sits on `root`, and `panel` is a child of `root`; content goes on the panel,
// while the builders return the root's object.
struct Frame {
    ui::UIPopup* popup;
    ui::RectTransform* root;
    ui::RectTransform* panel;
};

// The root covering the layer, its overlay, and the panel the content sits on.
Frame MakeFrame(const std::string& name, bool modal, glm::vec2 panelSize, float panelAbove = 0) {
    ui::RectTransform* root = ui::RectTransform::Create(name);
    root->Stretch();
    auto* popup = root->GameObject()->AddComponent<ui::UIPopup>();
    // A default for the builders; MakeDialog sets it again from its own argument.
    popup->SetHideOnAnyButton(true);

    ui::RectTransform* overlay = ui::RectTransform::Create("Overlay", root);
    overlay->Stretch();
    auto* dim = overlay->GameObject()->AddComponent<ui::Image>();
    // A popup that is not modal keeps the overlay, but clear and without taking touches, so what
    // lies beneath can still be used.
    dim->SetColor(modal ? layout::kDim : engine::Color::Clear());
    dim->SetRaycastTarget(modal);

    ui::RectTransform* panel = ui::RectTransform::Create("Panel", root);
    panel->Place({0.5f, 0.5f}, panelSize, {0, panelAbove});
    panel->GameObject()->AddComponent<ui::Image>()->SetColor(layout::kPanelColor);
    return {popup, root, panel};
}

ui::Text* AddLabel(ui::RectTransform* parent, const std::string& name, glm::vec2 size, float above,
                   const std::string& term) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place({0.5f, 0.5f}, size, {0, above});
    auto* text = rect->GameObject()->AddComponent<ui::Text>();
    text->SetFontSize(layout::kMessageFontSize);
    text->SetColor(layout::kTextColor);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    rect->GameObject()->AddComponent<ui::Localize>()->SetTerm(term);
    return text;
}

// `right` is the distance from the panel's centre, negative for left; the height is the same for
// all buttons.
ui::Button* AddButton(ui::RectTransform* parent, const std::string& name, float right, engine::Color color) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place({0.5f, 0.5f}, layout::kButton, {right, layout::kButtonsAbove});
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    image->SetColor(color);
    auto* button = rect->GameObject()->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    return button;
}

// Uses find because operator[] would add an empty entry for a missing name, and BuildCountdown
// takes the mere presence of an entry as a sign that a decorator is set. An empty decorator is
// skipped.
void Decorate(const std::string& name, ui::UIPopup& popup) {
    auto it = Decorators().find(name);
    if (it != Decorators().end() && it->second) it->second(popup);
}

// A message and one or two buttons: the dialogs, the hints and "Quit".
engine::GameObject* MakeDialog(const std::string& name, const std::string& term, int buttons,
                               bool hideOnAny) {
    Frame frame = MakeFrame(name, true, layout::kPanel);
    ui::Text* message = AddLabel(frame.panel, "Message", layout::kMessage, layout::kMessageAbove, term);
    std::vector<ui::Button*> made;
    // Any count other than 1 gives two buttons, submit on the left and cancel on the right, handed
    // to the popup in that order.
    if (buttons == 1) {
        made.push_back(AddButton(frame.panel, "SubmitButton", 0, layout::kSubmitColor));
    } else {
        made.push_back(AddButton(frame.panel, "SubmitButton", -layout::kButtonSpread, layout::kSubmitColor));
        made.push_back(AddButton(frame.panel, "CancelButton", layout::kButtonSpread, layout::kCancelColor));
    }
    frame.popup->SetLabels({message->GameObject()});
    frame.popup->SetButtons(made);
    frame.popup->SetHideOnAnyButton(hideOnAny);
    // Comes after the labels, the buttons and the hide setting, so a decorator finds them in place
    // and can still change them.
    Decorate(name, *frame.popup);
    return frame.root->GameObject();
}

}  // namespace

// Replaces an earlier decorator of the same name. Popups that are already built are not touched.
void PopupTemplates::SetDecorator(const std::string& templateName, Decorator decorator) {
    Decorators()[templateName] = std::move(decorator);
}

engine::GameObject* PopupTemplates::BuildToast() {
    // The panel's centre lies 700 below the middle of the layer. At the reference height of 1920
    // its lower edge is at -780, 180 above the bottom.
    Frame frame = MakeFrame(PopupHelper::Toast, false, layout::kToastPanel, layout::kToastAbove);
    ui::Text* message = AddLabel(frame.panel, "Message", layout::kToastPanel, 0, "popup/toast/message");
    frame.popup->SetLabels({message->GameObject()});
    frame.popup->ShowBehavior().animation = {.fade = true, .duration = 0.2f};
    frame.popup->HideBehavior().animation = {.fade = true, .duration = 0.2f};
    Decorate(PopupHelper::Toast, *frame.popup);
    return frame.root->GameObject();
}

engine::GameObject* PopupTemplates::BuildTransition() {
    // Does without MakeFrame because it needs no panel: the covering image sits on the root
    // itself, and the popup fades in and out as a whole.
    ui::RectTransform* root = ui::RectTransform::Create(PopupHelper::Transition);
    root->Stretch();
    auto* popup = root->GameObject()->AddComponent<ui::UIPopup>();
    popup->SetHideOnAnyButton(true);
    auto* cover = root->GameObject()->AddComponent<ui::Image>();  // takes every touch during the change
    cover->SetColor(layout::kTransitionColor);
    popup->ShowBehavior().animation = {.fade = true, .duration = layout::kTransitionFade};
    popup->HideBehavior().animation = {.fade = true, .duration = layout::kTransitionFade};
    Decorate(PopupHelper::Transition, *popup);
    return root->GameObject();
}

engine::GameObject* PopupTemplates::BuildUpload() {
    Frame frame = MakeFrame(PopupHelper::Upload, true, layout::kPanel);
    ui::Text* title =
        AddLabel(frame.panel, "Title", layout::kTitle, layout::kTitleAbove, "popup/upload/text/upload");
    // At -40 the message spans -180 to 100 and stays clear of the title, which begins at 130. The
    // usual message position would overlap it.
    ui::Text* message = AddLabel(frame.panel, "Message", layout::kMessage, -40, "popup/upload/text/progress");
    // Sits on the same object as the label's Localize, so that the progress term can be given its
    // values.
    message->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    frame.popup->SetLabels({title->GameObject(), message->GameObject()});
    Decorate(PopupHelper::Upload, *frame.popup);
    return frame.root->GameObject();
}

engine::GameObject* PopupTemplates::BuildCountdown() {
    Frame frame = MakeFrame(PopupHelper::Countdown, true, layout::kDigit);
    std::vector<ui::Image*> digits;
    // The order matters: the digits are picked by index below, 0 for "3", 1 for "2" and 2 for "1".
    for (const char* digit : {"3", "2", "1"}) {
        ui::RectTransform* rect = ui::RectTransform::Create(std::string("Num") + digit, frame.panel);
        rect->Place({0.5f, 0.5f}, layout::kDigit);
        auto* image = rect->GameObject()->AddComponent<ui::Image>();
        image->SetColor(engine::Color::Clear());
        ui::RectTransform* label = ui::RectTransform::Create("Digit", rect);
        label->Stretch();
        auto* text = label->GameObject()->AddComponent<ui::Text>();
        text->SetText(digit);
        text->SetFontSize(layout::kDigitFontSize);
        text->SetColor(layout::kTextColor);
        text->SetAlignment(ui::TextAnchor::MiddleCenter);
        digits.push_back(image);
    }
    // The built-in count is added only when there is no decorator, so that two counts do not run
    // on the same digits.
    if (Decorators().contains(PopupHelper::Countdown)) {
        Decorate(PopupHelper::Countdown, *frame.popup);
    } else {
        auto* count = frame.root->GameObject()->AddComponent<CountdownStandIn>();
        count->num3 = digits[0];
        count->num2 = digits[1];
        count->num1 = digits[2];
    }
    return frame.root->GameObject();
}

engine::GameObject* PopupTemplates::BuildArHint() {
    return MakeDialog(PopupHelper::ArHint, "popup/ar-hint/message", 1, true);
}

engine::GameObject* PopupTemplates::BuildPermission() {
    return MakeDialog(PopupHelper::Permission, "popup/permission/message", 1, true);
}

// The name is a parameter because several popups share this layout; it names the root and also
// selects the decorator.
engine::GameObject* PopupTemplates::BuildDialogOne(const std::string& name) {
    return MakeDialog(name, "", 1, true);
}

engine::GameObject* PopupTemplates::BuildDialogTwo(const std::string& name) {
    return MakeDialog(name, "", 2, true);
}

// The one dialog here that turns off hiding on any button, so whoever handles its buttons decides
// when it closes.
engine::GameObject* PopupTemplates::BuildQuit() {
    return MakeDialog(PopupHelper::Quit, "popup/quit/message", 2, false);
}

void PopupTemplates::RegisterAll() {
    ui::PopupRegistry::Register(PopupHelper::Toast, BuildToast);
    ui::PopupRegistry::Register(PopupHelper::Transition, BuildTransition);
    ui::PopupRegistry::Register(PopupHelper::Upload, BuildUpload);
    ui::PopupRegistry::Register(PopupHelper::Countdown, BuildCountdown);
    ui::PopupRegistry::Register(PopupHelper::ArHint, BuildArHint);
    ui::PopupRegistry::Register(PopupHelper::Permission, BuildPermission);
    for (const char* name : {PopupHelper::DialogRecordOne, PopupHelper::DialogCloudOne}) {
        // The registered builders take no arguments, so each lambda carries its own copy of the
        // name to build with.
        ui::PopupRegistry::Register(name, [n = std::string(name)] { return BuildDialogOne(n); });
    }
    for (const char* name : {PopupHelper::DialogRecordTwo, PopupHelper::DialogCloudTwo}) {
        ui::PopupRegistry::Register(name, [n = std::string(name)] { return BuildDialogTwo(n); });
    }
    ui::PopupRegistry::Register(PopupHelper::Quit, BuildQuit);
}

}  // namespace zorp::Project::Helper
