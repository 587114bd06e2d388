#pragma once

#include <string>

#include "app/core/BasePresenter.h"
#include "app/core/LockModel.h"
#include "app/core/UserModel.h"
#include "app/scenes/home/lock/LockPanels.h"
#include "platform/di/Inject.h"

// The parental-lock presenters: which lock panel shows, the password checks and the settings.
// A stored lock password is never empty: every panel that stores one asks for full inputs.
namespace zorp::Scene::Home::Lock::Presenter {

using platform::di::SignalBus;
using Project::Model::LockModel;
using Project::Model::UserModel;

class LockPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::LockPanel&, UserModel&>;
    LockPanelPresenter(SignalBus& signal, View::LockPanel& lockPanel, UserModel& userModel)
        : BasePresenter(signal), _lockPanel(lockPanel), _userModel(userModel) {}
    void Initialize() override;

  private:
    View::LockPanel& _lockPanel;
    UserModel& _userModel;
};

class FirstPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::FirstPanel&, UserModel&>;
    FirstPanelPresenter(SignalBus& signal, View::FirstPanel& firstPanel, UserModel& userModel)
        : BasePresenter(signal), _firstPanel(firstPanel), _userModel(userModel) {}
    void Initialize() override;

  private:
    View::FirstPanel& _firstPanel;
    UserModel& _userModel;
};

class InputPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::InputPanel&, UserModel&>;
    InputPanelPresenter(SignalBus& signal, View::InputPanel& inputPanel, UserModel& userModel)
        : BasePresenter(signal), _inputPanel(inputPanel), _userModel(userModel) {}
    void Initialize() override;

  private:
    View::InputPanel& _inputPanel;
    UserModel& _userModel;
};

// Shows the lock password again only for the stored account name (exact) together with that
// account's password, compared in constant time: the name alone is on screen for anyone to read.
class ForgetPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::ForgetPanel&, UserModel&>;
    ForgetPanelPresenter(SignalBus& signal, View::ForgetPanel& forgetPanel, UserModel& userModel)
        : BasePresenter(signal), _forgetPanel(forgetPanel), _userModel(userModel) {}
    void Initialize() override;

    bool CheckAccount(const std::string& account, const std::string& password) const;

  private:
    View::ForgetPanel& _forgetPanel;
    UserModel& _userModel;
};

class ModifyPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::ModifyPanel&, UserModel&>;
    ModifyPanelPresenter(SignalBus& signal, View::ModifyPanel& modifyPanel, UserModel& userModel)
        : BasePresenter(signal), _modifyPanel(modifyPanel), _userModel(userModel) {}
    void Initialize() override;

    // 4: the old password is wrong; 3: the new one equals the old; 1: the two new ones differ;
    // 0: the change may be stored.
    int CheckPassword(const std::string& oldPassword, const std::string& newPassword,
                      const std::string& againPassword) const;

  private:
    View::ModifyPanel& _modifyPanel;
    UserModel& _userModel;
};

class RetrievePanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::RetrievePanel&, UserModel&>;
    RetrievePanelPresenter(SignalBus& signal, View::RetrievePanel& retrievePanel, UserModel& userModel)
        : BasePresenter(signal), _retrievePanel(retrievePanel), _userModel(userModel) {}
    void Initialize() override;

  private:
    View::RetrievePanel& _retrievePanel;
    UserModel& _userModel;
};

class SettingPanelPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<SignalBus&, View::SettingPanel&, UserModel&, LockModel&>;
    SettingPanelPresenter(SignalBus& signal, View::SettingPanel& settingPanel, UserModel& userModel,
                          LockModel& lockModel)
        : BasePresenter(signal), _settingPanel(settingPanel), _userModel(userModel), _lockModel(lockModel) {}
    void Initialize() override;

    // Stores the three settings, then restarts the use countdown (on) or stops the lock (off).
    void SetLock(bool active, int useMinutes, int lockMinutes);

  private:
    View::SettingPanel& _settingPanel;
    UserModel& _userModel;
    LockModel& _lockModel;
};

}  // namespace zorp::Scene::Home::Lock::Presenter
