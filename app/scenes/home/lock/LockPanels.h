/*
 * Holds the widgets of the parental-lock panels and the little behaviour they need, leaving
 * password checks and storage to the code that uses them. The panels that set, ask for or change
 * the lock password derive from GuardedPanel and call Guard in Start, while LockPanel owns the
 * state machine that switches between the six panels. The machine is made in Awake, so a change of
 * state asked for earlier has no effect.
 */
#pragma once

#include <memory>
#include <string>

#include "app/scenes/home/BasePanelState.h"
#include "app/scenes/home/lock/Stepper.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The parental-lock panels: a password set twice, asked for, changed or retrieved, and the
// settings of the time lock.
namespace zorp::Scene::Home::Lock::View {

using platform::engine::Handle;
using platform::ui::Button;
using platform::ui::InputField;
using platform::ui::Text;

// Whether `input` holds a whole password: at least its character limit, and never nothing.
bool IsFull(const InputField& input);

// A submit button pressable exactly while each of its inputs is full.
class GuardedPanel : public BasePanel {
  protected:
    // Reads the inputs it is given at the time of the call, so the panel's handles must be set by
    // then.
    void Guard(Button* button, std::vector<InputField*> inputs);
    void OnDestroy() override { _guard.Dispose(); }

  private:
    // There is one slot, so a panel guards one button; a second Guard call would overwrite the
    // first.
    platform::rx::Disposable _guard;
};

// The guard checks length alone: with two different full entries the button can still be pressed,
// and the mismatch is found on the click.
class FirstPanel : public GuardedPanel {
  public:
    Handle<InputField> newPasswordInput;
    Handle<InputField> againPasswordInput;
    Handle<Button> detailButton;
    Handle<Button> settingButton;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void Clear() override;

  protected:
    void Start() override { Guard(settingButton.Get(), {newPasswordInput.Get(), againPasswordInput.Get()}); }
};

class InputPanel : public GuardedPanel {
  public:
    Handle<InputField> passwordInput;
    Handle<Button> detailButton;
    Handle<Button> submitButton;
    Handle<Button> forgetButton;
    Handle<Button> modifyButton;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void Clear() override;

  protected:
    void Start() override { Guard(submitButton.Get(), {passwordInput.Get()}); }
};

// The forgotten password is shown only to whoever knows the account name and its password.
class ForgetPanel : public BasePanel {
  public:
    Handle<InputField> accountInput;
    Handle<InputField> passwordInput;
    Handle<Button> detailButton;
    Handle<Button> submitButton;
    Handle<Button> backButton;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void Clear() override;
};

// All three inputs must be full, the old password too: with limits of 4, typing 4, 4 and 3
// characters leaves the button off.
class ModifyPanel : public GuardedPanel {
  public:
    Handle<InputField> oldPasswordInput;
    Handle<InputField> newPasswordInput;
    Handle<InputField> againPasswordInput;
    Handle<Button> detailButton;
    Handle<Button> submitButton;
    Handle<Button> forgetButton;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void Clear() override;

  protected:
    void Start() override {
        Guard(submitButton.Get(), {oldPasswordInput.Get(), newPasswordInput.Get(), againPasswordInput.Get()});
    }
};

class RetrievePanel : public BasePanel {
  public:
    // SetPasswordText fills the parameter of this name, so a localized text must use the same name
    // to show the password.
    static constexpr const char* kPasswordParameter = "Password";

    Handle<Button> settingButton;
    Handle<Text> passwordText;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void SetPasswordText(const std::string& value);
    // Nothing typed is held here, and SetPasswordText overwrites the password shown before.
    void Clear() override {}
};

class SettingPanel : public BasePanel {
  public:
    // The two toggles are a pair of opposites: UpdateValue sets one to the reverse of the other.
    Handle<platform::ui::Toggle> onToggle;
    Handle<platform::ui::Toggle> offToggle;
    Handle<Stepper> useMinutesStepper;
    Handle<Stepper> lockMinutesStepper;
    Handle<Button> saveButton;
    Handle<Text> hintText;
    Handle<Text> messageText;

    void UpdateValue(bool isActive, int useMinutes, int lockMinutes);
    void Clear() override {}
};

// The parental side of the robot: one of the six panels above.
class LockPanel : public BasePanel {
  public:
    // All six must be set before Awake, or no state machine is made.
    Handle<FirstPanel> firstPanel;
    Handle<InputPanel> inputPanel;
    Handle<ModifyPanel> modifyPanel;
    Handle<ForgetPanel> forgetPanel;
    Handle<RetrievePanel> retrievePanel;
    Handle<SettingPanel> settingPanel;

    void ChangeStateToFirst();
    void ChangeStateToInput();
    void ChangeStateToModify();
    void ChangeStateToForget();
    void ChangeStateToRetrieve();
    void ChangeStateToSetting();
    void Clear() override {}

    // Null before Awake and when a panel is missing; LockPanel keeps ownership of the machine.
    PanelStateMachine* Machine() const { return _machine.get(); }

  protected:
    void Awake() override;

  private:
    std::unique_ptr<PanelStateMachine> _machine;
};

}  // namespace zorp::Scene::Home::Lock::View
