/*
 * Runs the parental lock: presenters turn clicks into checks against the UserModel and then into
 * signals, and LockPanelPresenter turns the lock signals into a change of panel. A first password,
 * once stored, leads to the retrieve panel, which shows it, then to the settings and back to the
 * user panel. When a lock exists the way in is the input panel, with side paths for changing or
 * recovering the password. A new password is written to the model before the signal is fired,
 * since the retrieve presenter reads the model when that signal arrives.
 */
#include "app/scenes/home/lock/LockPresenters.h"

#include "app/scenes/home/HomeSignals.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/services/SecureStore.h"

namespace zorp::Scene::Home::Lock::Presenter {

namespace {

using platform::rx::Unit;
using View::Handle;

std::string Translate(const std::string& term) {
    return platform::l10n::LocalizationManager::GetTranslation(term);
}

const std::string& TextOf(const Handle<platform::ui::InputField>& input) {
    // The result is a reference, so the case of a missing input needs an empty string that
    // outlives the call.
    static const std::string none;
    return input ? input->GetText() : none;
}

void SetMessage(Handle<platform::ui::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

template <class F>
void OnClick(Handle<platform::ui::Button>& button, platform::rx::CompositeDisposable& disposables, F fn) {
    // A missing button is skipped, so the other buttons of its panel are still wired.
    if (button) button->OnClickAsObservable().Subscribe([fn](const Unit&) { fn(); }).AddTo(disposables);
}

}  // namespace

void LockPanelPresenter::Initialize() {
    Signal
        .Subscribe<RobotSignal::GotoLockPanelSignal>([this] {
            // The model is asked on each signal, not once at start, so the choice follows its
            // present state.
            if (_userModel.HasLock()) {
                _lockPanel.ChangeStateToInput();
            } else {
                _lockPanel.ChangeStateToFirst();
            }
        })
        .AddTo(Disposables);
    Signal.Subscribe<LockSignal::GotoInputPanelSignal>([this] { _lockPanel.ChangeStateToInput(); })
        .AddTo(Disposables);
    Signal.Subscribe<LockSignal::GotoModifyPanelSignal>([this] { _lockPanel.ChangeStateToModify(); })
        .AddTo(Disposables);
    Signal.Subscribe<LockSignal::GotoForgetPanelSignal>([this] { _lockPanel.ChangeStateToForget(); })
        .AddTo(Disposables);
    Signal.Subscribe<LockSignal::GotoRetrievePanelSignal>([this] { _lockPanel.ChangeStateToRetrieve(); })
        .AddTo(Disposables);
    Signal.Subscribe<LockSignal::GotoSettingPanelSignal>([this] { _lockPanel.ChangeStateToSetting(); })
        .AddTo(Disposables);
}

void FirstPanelPresenter::Initialize() {
    _firstPanel.Clear();
    OnClick(_firstPanel.settingButton, Disposables, [this] {
        View::FirstPanel& panel = _firstPanel;
        const std::string& first = TextOf(panel.newPasswordInput);
        // Length is checked again here because Guard leaves the button alone when an input is
        // missing. Without it two empty entries would be equal and an empty password would be
        // stored. If the second input is missing, its text reads as empty and cannot equal a full
        // first one.
        const bool full = panel.newPasswordInput && View::IsFull(*panel.newPasswordInput);
        if (full && first == TextOf(panel.againPasswordInput)) {
            // Stored before the signal, because the retrieve panel's text is read from the model
            // when the signal arrives.
            _userModel.SetLockPassword(first);
            Signal.Fire(LockSignal::GotoRetrievePanelSignal{});
        } else {
            SetMessage(panel.messageText, Translate("lock/message/first-1"));
        }
    });
    OnClick(_firstPanel.detailButton, Disposables,
            [this] { Signal.Fire(RobotSignal::GotoUserPanelSignal{}); });
}

void InputPanelPresenter::Initialize() {
    _inputPanel.Clear();
    OnClick(_inputPanel.detailButton, Disposables,
            [this] { Signal.Fire(RobotSignal::GotoUserPanelSignal{}); });
    OnClick(_inputPanel.forgetButton, Disposables,
            [this] { Signal.Fire(LockSignal::GotoForgetPanelSignal{}); });
    OnClick(_inputPanel.modifyButton, Disposables,
            [this] { Signal.Fire(LockSignal::GotoModifyPanelSignal{}); });
    OnClick(_inputPanel.submitButton, Disposables, [this] {
        const std::string stored = _userModel.LockPassword();
        // With no stored password each entry is refused; a plain comparison would let an empty
        // entry match the empty stored text.
        if (!stored.empty() && TextOf(_inputPanel.passwordInput) == stored) {
            Signal.Fire(LockSignal::GotoSettingPanelSignal{});
        } else {
            SetMessage(_inputPanel.messageText, Translate("lock/message/input-1"));
        }
    });
}

bool ForgetPanelPresenter::CheckAccount(const std::string& account, const std::string& password) const {
    const std::string storedAccount = _userModel.UserAccount();
    const std::string storedPassword = _userModel.UserPassword();
    // Without a stored account name and password there is nothing to compare with, so the answer
    // is no whatever was typed. An empty typed password is refused here as well.
    if (storedAccount.empty() || storedPassword.empty() || password.empty()) return false;
    // Both comparisons always run, so the time taken tells nothing about which one failed.
    const bool accountMatches = platform::services::SecureStore::Matches(account, storedAccount);
    const bool passwordMatches = platform::services::SecureStore::Matches(password, storedPassword);
    return accountMatches && passwordMatches;
}

void ForgetPanelPresenter::Initialize() {
    SetMessage(_forgetPanel.messageText, "");
    OnClick(_forgetPanel.detailButton, Disposables,
            [this] { Signal.Fire(RobotSignal::GotoUserPanelSignal{}); });
    OnClick(_forgetPanel.backButton, Disposables,
            [this] { Signal.Fire(LockSignal::GotoInputPanelSignal{}); });
    OnClick(_forgetPanel.submitButton, Disposables, [this] {
        if (CheckAccount(TextOf(_forgetPanel.accountInput), TextOf(_forgetPanel.passwordInput))) {
            Signal.Fire(LockSignal::GotoRetrievePanelSignal{});
        } else {
            SetMessage(_forgetPanel.messageText, Translate("lock/message/forget-1"));
        }
    });
}

int ModifyPanelPresenter::CheckPassword(const std::string& oldPassword, const std::string& newPassword,
                                        const std::string& againPassword) const {
    // The order decides which message wins when several things are wrong. With "1234" stored, old
    // "0000" gives 4 whatever the new entries are; old "1234" with new "1234" and again "5678"
    // gives 3, although the new entries differ too; new "5678" and again "5679" gives 1.
    const std::string stored = _userModel.LockPassword();
    if (stored.empty() || oldPassword != stored) return 4;
    if (oldPassword == newPassword) return 3;
    if (newPassword != againPassword) return 1;
    return 0;
}

void ModifyPanelPresenter::Initialize() {
    SetMessage(_modifyPanel.hintText, "");
    SetMessage(_modifyPanel.messageText, "");
    OnClick(_modifyPanel.detailButton, Disposables,
            [this] { Signal.Fire(RobotSignal::GotoUserPanelSignal{}); });
    OnClick(_modifyPanel.forgetButton, Disposables,
            [this] { Signal.Fire(LockSignal::GotoForgetPanelSignal{}); });
    OnClick(_modifyPanel.submitButton, Disposables, [this] {
        View::ModifyPanel& panel = _modifyPanel;
        // The check compares texts but not their length, so a full new password is asked for
        // separately before anything is stored. One that is too short shares code 1, and so its
        // message, with two entries that differ.
        int code = CheckPassword(TextOf(panel.oldPasswordInput), TextOf(panel.newPasswordInput),
                                 TextOf(panel.againPasswordInput));
        // A new password shorter than the input's length is never stored.
        if (code == 0 && !(panel.newPasswordInput && View::IsFull(*panel.newPasswordInput))) code = 1;
        if (code == 0) {
            _userModel.SetLockPassword(TextOf(panel.newPasswordInput));
            Signal.Fire(LockSignal::GotoRetrievePanelSignal{});
        } else {
            // The code is the end of the translation term: 3 gives "lock/message/modify-3". A new
            // code therefore needs a term of its own.
            SetMessage(panel.messageText, Translate("lock/message/modify-" + std::to_string(code)));
        }
    });
}

void RetrievePanelPresenter::Initialize() {
    SetMessage(_retrievePanel.hintText, "");
    SetMessage(_retrievePanel.messageText, "");
    // The same signal that brings up this panel refreshes its text, so a password stored just
    // before the signal is the one shown.
    Signal
        .Subscribe<LockSignal::GotoRetrievePanelSignal>(
            [this] { _retrievePanel.SetPasswordText(_userModel.LockPassword()); })
        .AddTo(Disposables);
    OnClick(_retrievePanel.settingButton, Disposables,
            [this] { Signal.Fire(LockSignal::GotoSettingPanelSignal{}); });
}

void SettingPanelPresenter::SetLock(bool active, int useMinutes, int lockMinutes) {
    // All three values are written before the timer call, so the model already holds the new
    // minutes when the countdown starts.
    _userModel.SetActiveLock(active);
    _userModel.SetUseMinutes(useMinutes);
    _userModel.SetLockMinutes(lockMinutes);
    if (active) {
        _lockModel.StartUseTimer();
    } else {
        _lockModel.DeactivateLock();
    }
}

void SettingPanelPresenter::Initialize() {
    View::SettingPanel& panel = _settingPanel;
    if (panel.onToggle) {
        // Changes to the toggle and the steppers go to the model as they are reported, without
        // waiting for the save button. Starting or stopping the timer is left to SetLock, which
        // the save button calls.
        panel.onToggle->OnValueChangedAsObservable()
            .Subscribe([this](const bool& on) { _userModel.SetActiveLock(on); })
            .AddTo(Disposables);
    }
    if (panel.useMinutesStepper) {
        panel.useMinutesStepper->onValueChanged
            .Subscribe([this](const int& v) { _userModel.SetUseMinutes(v); })
            .AddTo(Disposables);
    }
    if (panel.lockMinutesStepper) {
        panel.lockMinutesStepper->onValueChanged
            .Subscribe([this](const int& v) { _userModel.SetLockMinutes(v); })
            .AddTo(Disposables);
    }
    OnClick(panel.saveButton, Disposables, [this] {
        View::SettingPanel& p = _settingPanel;
        // A missing toggle counts as off, so saving then stops the lock. A missing stepper falls
        // back to the model's own minutes, which SetLock writes back unchanged.
        const bool on = p.onToggle && p.onToggle->IsOn();
        const int use = p.useMinutesStepper ? p.useMinutesStepper->Value : _userModel.UseMinutes();
        const int lock = p.lockMinutesStepper ? p.lockMinutesStepper->Value : _userModel.LockMinutes();
        SetLock(on, use, lock);
        Signal.Fire(RobotSignal::GotoUserPanelSignal{});
    });
    panel.UpdateValue(_userModel.ActiveLock(), _userModel.UseMinutes(), _userModel.LockMinutes());
}

}  // namespace zorp::Scene::Home::Lock::Presenter
