#pragma once

#include "app/scenes/home/BasePanelState.h"

// The state keys of the three panel hosts: empty types whose only role is to be told apart.
namespace zorp::Scene::Home::Robot::States {
class UserPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class LockPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
}  // namespace zorp::Scene::Home::Robot::States

namespace zorp::Scene::Home::User::States {
class LoginPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class ConnectPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class DetailPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
}  // namespace zorp::Scene::Home::User::States

namespace zorp::Scene::Home::Lock::States {
// The first panel is keyed by BasePanelState itself; this type is kept but never made.
class FirstPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class InputPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class ModifyPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class ForgetPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class RetrievePanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
class SettingPanelState : public BasePanelState {
    using BasePanelState::BasePanelState;
};
}  // namespace zorp::Scene::Home::Lock::States
