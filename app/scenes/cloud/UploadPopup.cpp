/*
 * Lets the upload flow change the newest "Upload" popup through static calls. Install registers a
 * decorator that puts the script on the popup, points one shared handle at it and finds its label
 * components. Each static call then goes through Instance() to that script and on to a component,
 * and is dropped if either is missing. Titles and messages change by localization term, numbers by
 * parameter. Install has to run before the popup is made.
 */
#include "app/scenes/cloud/UploadPopup.h"

#include "app/helpers/PopupHelper.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "platform/engine/FrameLoop.h"

namespace zorp::Common {

namespace engine = platform::engine;
namespace ui = platform::ui;

namespace {

// The handle is allocated once and kept for the whole run, so the pointer captured by the reset
// callback stays valid. A reset empties it, and later calls find no popup.
engine::Handle<UploadPopup>& Live() {
    static auto* live = [] {
        auto* created = new engine::Handle<UploadPopup>();
        engine::FrameLoop::Get().OnReset([created] { *created = nullptr; });
        return created;
    }();
    return *live;
}

}  // namespace

void UploadPopup::Install() {
    Project::Helper::PopupTemplates::SetDecorator(
        Project::Helper::PopupHelper::Upload, [](ui::UIPopup& popup) {
            auto* script = popup.GameObject()->AddComponent<UploadPopup>();
            if (!script) return;
            Live() = script;  // also when the popup's object is made inactive and wakes later
            script->popupView = &popup;
            const auto& labels = popup.Labels();
            // Label order matters: the first is the title, the second the message. With only one
            // label the message handles stay empty and SetMessage does nothing.
            if (!labels.empty() && labels[0]) script->titleText = labels[0]->GetComponent<ui::Text>();
            if (labels.size() > 1 && labels[1]) script->messageText = labels[1]->GetComponent<ui::Text>();
            // Comes after the two text handles are set, because LookUp starts from them.
            script->LookUp();
        });
}

void UploadPopup::Awake() {
    // Sets only the handle; the labels may not be assigned yet, so looking them up is left to the
    // decorator.
    Live() = this;
}

void UploadPopup::LookUp() {
    if (ui::Text* title = titleText.Get()) _titleLocalize = title->GameObject()->GetComponent<ui::Localize>();
    if (ui::Text* message = messageText.Get()) {
        _messageLocalize = message->GameObject()->GetComponent<ui::Localize>();
        // The parameters belong to the message label's object, so Progress, Count and Total are
        // set there and not on the title.
        _paramsManager = message->GameObject()->GetComponent<ui::LocalizationParamsManager>();
    }
}

UploadPopup* UploadPopup::Instance() {
    return Live().Get();
}

engine::GameObject* UploadPopup::GetInstanceGameObject() {
    UploadPopup* live = Instance();
    return live ? live->GameObject() : nullptr;
}

void UploadPopup::SetHideOnClickAnywhere() {
    if (UploadPopup* live = Instance(); live && live->popupView)
        live->popupView->SetHideOnClickAnywhere(true);
}

void UploadPopup::UpdateProgress(int progress) {
    if (UploadPopup* live = Instance()) live->SetParameter(ProgressParameter, progress);
}

// UpdateCount(3, 13) sets "Count" to "3" and "Total" to "13".
void UploadPopup::UpdateCount(int count, int total) {
    if (UploadPopup* live = Instance()) {
        live->SetParameter(CountParameter, count);
        live->SetParameter(TotalParameter, total);
    }
}

void UploadPopup::SetTitleToUpload() {
    if (UploadPopup* live = Instance()) live->SetTitle(UploadTerm);
}
void UploadPopup::SetTitleToSuccess() {
    if (UploadPopup* live = Instance()) live->SetTitle(SuccessTerm);
}
void UploadPopup::SetTitleToSuccessWithoutPage() {
    if (UploadPopup* live = Instance()) live->SetTitle(SuccessWithoutPageTerm);
}
void UploadPopup::SetTitleToFailure() {
    if (UploadPopup* live = Instance()) live->SetTitle(FailureTerm);
}
void UploadPopup::SetMessageToProgress() {
    if (UploadPopup* live = Instance()) live->SetMessage(ProgressTerm);
}
void UploadPopup::SetMessageToContinue() {
    if (UploadPopup* live = Instance()) live->SetMessage(ContinueTerm);
}

// Takes a localization term, not display text.
void UploadPopup::SetTitle(const std::string& term) {
    if (ui::Localize* localize = _titleLocalize.Get()) localize->SetTerm(term);
}

void UploadPopup::SetMessage(const std::string& term) {
    if (ui::Localize* localize = _messageLocalize.Get()) localize->SetTerm(term);
}

void UploadPopup::SetParameter(const std::string& name, int value) {
    if (ui::LocalizationParamsManager* parameters = _paramsManager.Get()) {
        parameters->SetParameterValue(name, std::to_string(value), true);
    }
}

}  // namespace zorp::Common
