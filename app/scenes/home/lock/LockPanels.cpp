/*
 * Keeps the lock panels' widgets in step with what is typed and stored: submit buttons follow the
 * length of the typed text, fields and messages are emptied, and the settings or the password are
 * put on display. LockPanel ties the panels together by giving each a state in one machine, which
 * the ChangeState methods switch. Whether a typed password is right is decided by the callers, not
 * here.
 */
#include "app/scenes/home/lock/LockPanels.h"

#include <algorithm>

#include "app/scenes/home/PanelStates.h"
#include "platform/engine/GameObject.h"
#include "platform/rx/Operators.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"

namespace zorp::Scene::Home::Lock::View {

namespace {

// Counts the characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx.
// An "é" stored as C3 A9 counts once, as A9 & C0 is 80.
std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void Empty(Handle<InputField>& input) {
    if (input) input->SetText("");
}
void Empty(Handle<Text>& text) {
    if (text) text->SetText("");
}

}  // namespace

bool IsFull(const InputField& input) {
    // A limit of 0 or less still asks for one character; a limit of 4 asks for four.
    const std::size_t needed = static_cast<std::size_t>(std::max(1, input.CharacterLimit()));
    return CodePoints(input.GetText()) >= needed;
}

// If the button or an input is missing, nothing is subscribed and the button keeps the state it
// had.
void GuardedPanel::Guard(Button* button, std::vector<InputField*> inputs) {
    if (!button || inputs.empty()) return;
    for (InputField* input : inputs) {
        if (!input) return;
    }
    // Each input's stream starts with its current text; any change checks them all again.
    std::vector<platform::rx::Observable<std::string>> streams;
    for (InputField* input : inputs) streams.push_back(input->OnValueChangedAsObservable());
    Handle<Button> target = button;
    std::vector<Handle<InputField>> fields(inputs.begin(), inputs.end());
    auto check = [target, fields](const std::string&) {
        bool full = true;
        // The field is tested before IsFull dereferences it; a field that is gone counts as not
        // full, which turns the button off.
        for (const auto& field : fields) full = full && field && IsFull(*field);
        if (target) target->SetInteractable(full);
    };
    std::vector<platform::rx::Disposable> subscriptions;
    for (auto& stream : streams) subscriptions.push_back(stream.Subscribe(check));
    // One disposable stands for all the subscriptions, so disposing of _guard ends them together.
    _guard = platform::rx::Disposable([subscriptions] {
        for (const auto& s : subscriptions) s.Dispose();
    });
}

void FirstPanel::Clear() {
    Empty(newPasswordInput);
    Empty(againPasswordInput);
    Empty(messageText);
}

void InputPanel::Clear() {
    Empty(passwordInput);
    Empty(messageText);
}

void ForgetPanel::Clear() {
    Empty(accountInput);
    Empty(passwordInput);
    Empty(messageText);
}

void ModifyPanel::Clear() {
    Empty(oldPasswordInput);
    Empty(newPasswordInput);
    Empty(againPasswordInput);
    Empty(messageText);
}

void RetrievePanel::SetPasswordText(const std::string& value) {
    if (!passwordText) return;
    auto* parameters = passwordText->GetComponent<platform::ui::LocalizationParamsManager>();
    // The parameter has to be in place before OnLocalize runs, so that the text can include it. A
    // label without Localize gets the bare password instead.
    if (parameters) parameters->SetParameterValue(kPasswordParameter, value, false);
    if (auto* localize = passwordText->GetComponent<platform::ui::Localize>()) {
        localize->OnLocalize();
    } else {
        passwordText->SetText(value);
    }
}

void SettingPanel::UpdateValue(bool isActive, int useMinutes, int lockMinutes) {
    if (onToggle) onToggle->SetIsOn(isActive);
    if (offToggle) offToggle->SetIsOn(!isActive);
    if (useMinutesStepper) {
        // Value is written first, so the step of 0 that follows works from the new number.
        useMinutesStepper->Value = useMinutes;
        useMinutesStepper->DoStep(0);
    }
    if (lockMinutesStepper) {
        lockMinutesStepper->Value = lockMinutes;
        lockMinutesStepper->DoStep(0);
    }
}

using namespace States;

void LockPanel::Awake() {
    BasePanel::Awake();
    // With a panel missing no machine is built, and each ChangeState method then does nothing.
    if (!firstPanel || !inputPanel || !modifyPanel || !forgetPanel || !retrievePanel || !settingPanel) return;
    _machine = std::make_unique<PanelStateMachine>(*this, MakePanelState<BasePanelState>(firstPanel.Get()));
    // The types registered here are the keys that the ChangeState methods ask for; the two lists
    // must agree.
    _machine->AddState(MakePanelState<InputPanelState>(inputPanel.Get()));
    _machine->AddState(MakePanelState<ModifyPanelState>(modifyPanel.Get()));
    _machine->AddState(MakePanelState<ForgetPanelState>(forgetPanel.Get()));
    _machine->AddState(MakePanelState<RetrievePanelState>(retrievePanel.Get()));
    _machine->AddState(MakePanelState<SettingPanelState>(settingPanel.Get()));
}

void LockPanel::ChangeStateToFirst() {
    if (_machine) _machine->ChangeState<BasePanelState>();
}
void LockPanel::ChangeStateToInput() {
    if (_machine) _machine->ChangeState<InputPanelState>();
}
void LockPanel::ChangeStateToModify() {
    if (_machine) _machine->ChangeState<ModifyPanelState>();
}
void LockPanel::ChangeStateToForget() {
    if (_machine) _machine->ChangeState<ForgetPanelState>();
}
void LockPanel::ChangeStateToRetrieve() {
    if (_machine) _machine->ChangeState<RetrievePanelState>();
}
void LockPanel::ChangeStateToSetting() {
    if (_machine) _machine->ChangeState<SettingPanelState>();
}

}  // namespace zorp::Scene::Home::Lock::View
