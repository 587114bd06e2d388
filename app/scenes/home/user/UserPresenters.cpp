/*
 * Connects the cloud model's login events, the stored user data and the account panels. A button
 * click only starts an action on the model; the visible result comes back through its login,
 * success, failure and logout streams, to which several presenters subscribe independently.
 * UserPanelPresenter chooses the panel, while the login and detail presenters fill in the
 * contents. Subscriptions are kept in each presenter's Disposables.
 */
#include "app/scenes/home/user/UserPresenters.h"

#include "app/core/ChangeSceneSignal.h"
#include "app/scenes/home/HomeSignals.h"
#include "platform/engine/Log.h"
#include "platform/rx/FrameStreams.h"
#include "platform/ui/GraphController.h"

namespace zorp::Scene::Home::User::Presenter {

using platform::rx::Unit;

void UserPanelPresenter::Initialize() {
    _cloudModel.OnLogin()
        .Subscribe([this](const Unit&) { _userPanel.ChangeStateToConnect(); })
        .AddTo(Disposables);
    _cloudModel.OnLogout()
        .Subscribe([this](const Unit&) { _userPanel.ChangeStateToLogin(); })
        .AddTo(Disposables);
    _cloudModel.OnLoginSuccess()
        .Subscribe([this](const CloudModel::CloudService::UserData&) { _userPanel.ChangeStateToDetail(); })
        .AddTo(Disposables);
    // A failure goes back to the login panel; LoginPanelPresenter listens to the same stream and
    // writes the reason there.
    _cloudModel.OnLoginFailure()
        .Subscribe([this](const CloudModel::LoginMessage&) { _userPanel.ChangeStateToLogin(); })
        .AddTo(Disposables);
}

void LoginPanelPresenter::Initialize() {
    View::LoginPanel& panel = _loginPanel;
    // The inputs start from the stored account and password, so a returning user need not type
    // them again.
    if (panel.accountInput) panel.accountInput->SetText(_userModel.UserAccount());
    if (panel.passwordInput) panel.passwordInput->SetText(_userModel.UserPassword());
    if (panel.hintText) panel.hintText->SetText("");
    if (panel.messageText) panel.messageText->SetText("");

    _cloudModel.OnLoginFailure()
        .Subscribe([this](const CloudModel::LoginMessage& message) { OnLoginFailure(message); })
        .AddTo(Disposables);
    _cloudModel.OnLogout().Subscribe([this](const Unit&) { OnLogout(); }).AddTo(Disposables);
    if (panel.accountInput) {
        // Text reaches the user model when an edit ends, not on each keystroke. OnLogin passes no
        // credentials itself, so the model has to hold them by then.
        panel.accountInput->OnEndEditAsObservable()
            .Subscribe([this](const std::string& text) { _userModel.SetUserAccount(text); })
            .AddTo(Disposables);
    }
    if (panel.passwordInput) {
        panel.passwordInput->OnEndEditAsObservable()
            .Subscribe([this](const std::string& text) { _userModel.SetUserPassword(text); })
            .AddTo(Disposables);
    }
    if (panel.loginButton) {
        panel.loginButton->OnClickAsObservable()
            .Subscribe([this](const Unit&) { OnLogin(); })
            .AddTo(Disposables);
    }
    if (panel.guestButton) {
        panel.guestButton->OnClickAsObservable()
            .Subscribe([this](const Unit&) { OnGuest(); })
            .AddTo(Disposables);
    }
    platform::rx::Timer(kAutoLoginDelaySeconds)
        .Subscribe([this](std::int64_t) {
            // Checked when the timer fires rather than when it is set, so the decision rests on
            // what is stored at that moment.
            if (_userModel.HasLogin()) OnLogin();
        })
        .AddTo(Disposables);
}

void LoginPanelPresenter::OnLogin() {
    // The task is not awaited; handlers of the model's streams react to the outcome.
    _cloudModel.Login().Forget();
}

void LoginPanelPresenter::OnLoginFailure(CloudModel::LoginMessage message) {
    // Both the stored copy and the inputs are emptied here; clearing the inputs alone would leave
    // the refused credentials in the model for the next automatic login.
    if (message == CloudModel::LoginMessage::BadCredentials) {
        _userModel.SetUserAccount("");
        _userModel.SetUserPassword("");
        _loginPanel.Clear();
    } else {
        // Kept for the next try: written back (the password input masks it).
        if (_loginPanel.accountInput) _loginPanel.accountInput->SetText(_userModel.UserAccount());
        if (_loginPanel.passwordInput) _loginPanel.passwordInput->SetText(_userModel.UserPassword());
    }
    // Must come after the branch above, because LoginPanel::Clear also empties messageText and
    // would wipe the reason.
    if (_loginPanel.messageText) _loginPanel.messageText->SetText(CloudModel::ToString(message));
}

// Empties the panel only; this handler leaves the user model as it is.
void LoginPanelPresenter::OnLogout() {
    _loginPanel.Clear();
}

void LoginPanelPresenter::OnGuest() {
    // Guests skip the cloud model: the graph is moved straight to the guest node. Without the
    // graph a warning is logged and the panel stays as it was.
    if (auto* graph = platform::ui::GraphController::Get(kGraphName)) {
        graph->GoToNode(kGuestNode);
    } else {
        platform::engine::Log::Warning(std::string("LoginPanelPresenter: no graph named ") + kGraphName);
    }
}

void DetailPanelPresenter::Initialize() {
    // The details come from the success event itself, so they are rewritten at each login. Each
    // text is optional and skipped when unset.
    _cloudModel.OnLoginSuccess()
        .Subscribe([this](const CloudModel::CloudService::UserData& user) {
            View::DetailPanel& panel = _detailPanel;
            if (panel.accountText) panel.accountText->SetText(user.Account);
            if (panel.nicknameText) panel.nicknameText->SetText(user.Nickname);
            if (panel.levelText) panel.levelText->SetText(user.Level);
            if (panel.serialText) panel.serialText->SetText(user.Serial);
            if (panel.expirationText) panel.expirationText->SetText(user.Expiration);
            if (panel.messageText) panel.messageText->SetText("");
        })
        .AddTo(Disposables);
    if (_detailPanel.logoutButton) {
        _detailPanel.logoutButton->OnClickAsObservable()
            .Subscribe([this](const Unit&) { OnLogout(); })
            .AddTo(Disposables);
    }
    if (_detailPanel.lockButton) {
        _detailPanel.lockButton->OnClickAsObservable()
            .Subscribe([this](const Unit&) { OnGotoLock(); })
            .AddTo(Disposables);
    }
}

void DetailPanelPresenter::OnLogout() {
    // No panel is touched here: the logout stream makes UserPanelPresenter show the login panel
    // and LoginPanelPresenter empty it.
    _cloudModel.Logout();
}

void DetailPanelPresenter::OnGotoLock() {
    // RobotPresenter receives this and switches the whole bubble to the lock side, so this
    // presenter needs no reference to the robot view.
    Signal.Fire(RobotSignal::GotoLockPanelSignal{});
}

void ConnectPanelPresenter::Initialize() {
    Signal.Subscribe<Project::Signal::ChangeSceneSignal>([] {}).AddTo(Disposables);
}

}  // namespace zorp::Scene::Home::User::Presenter
