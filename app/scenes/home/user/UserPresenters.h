#pragma once

#include <string>

#include "app/cloud/CloudModel.h"
#include "app/core/BasePresenter.h"
#include "app/core/UserModel.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"
#include "app/scenes/home/user/UserPanel.h"
#include "platform/di/Inject.h"

// The account side's presenters: which panel shows, the login with its automatic start and its
// failures, and the signed-in details.
namespace zorp::Scene::Home::User::Presenter {

using Project::Model::CloudModel;
using Project::Model::UserModel;

// Follows the login streams: connect while an attempt runs, details after a success, login after
// a failure or a logout.
class UserPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, View::UserPanel&, CloudModel&, UserModel&>;
    UserPanelPresenter(platform::di::SignalBus& signal, View::UserPanel& userPanel, CloudModel& cloudModel,
                       UserModel& userModel)
        : BasePresenter(signal), _userPanel(userPanel), _cloudModel(cloudModel), _userModel(userModel) {}
    void Initialize() override;

  private:
    View::UserPanel& _userPanel;
    CloudModel& _cloudModel;
    [[maybe_unused]] UserModel& _userModel;
};

class LoginPanelPresenter : public Core::BasePresenter {
  public:
    static constexpr double kAutoLoginDelaySeconds = 0.2;
    static constexpr const char* kGraphName = "HomeGraph";
    static constexpr const char* kGuestNode = "ShipOpen";

    using Inject = platform::di::Ctor<platform::di::SignalBus&, View::LoginPanel&, UserModel&, CloudModel&>;
    LoginPanelPresenter(platform::di::SignalBus& signal, View::LoginPanel& loginPanel, UserModel& userModel,
                        CloudModel& cloudModel)
        : BasePresenter(signal), _loginPanel(loginPanel), _userModel(userModel), _cloudModel(cloudModel) {}
    void Initialize() override;

    // A login with the stored account and password; the outcome arrives on the model's streams.
    void OnLogin();
    // Shows the failure's name. Only a refusal by the server erases the stored account and
    // password: after a timeout or without a connection they are kept, so a start without network
    // does not log the parent out.
    void OnLoginFailure(CloudModel::LoginMessage message);
    void OnLogout();
    void OnGuest();

  private:
    View::LoginPanel& _loginPanel;
    UserModel& _userModel;
    CloudModel& _cloudModel;
};

class DetailPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, View::DetailPanel&, CloudModel&>;
    DetailPanelPresenter(platform::di::SignalBus& signal, View::DetailPanel& detailPanel,
                         CloudModel& cloudModel)
        : BasePresenter(signal), _detailPanel(detailPanel), _cloudModel(cloudModel) {}
    void Initialize() override;

    void OnLogout();
    void OnGotoLock();

  private:
    View::DetailPanel& _detailPanel;
    CloudModel& _cloudModel;
};

// Nothing to do while connecting; it keeps one idle subscription for the scene's lifetime.
class ConnectPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&>;
    explicit ConnectPanelPresenter(platform::di::SignalBus& signal) : BasePresenter(signal) {}
    void Initialize() override;
};

}  // namespace zorp::Scene::Home::User::Presenter
