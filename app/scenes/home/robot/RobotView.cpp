/*
 * Builds a state machine over the user and lock panels in Awake and switches it on request.
 */
#include "app/scenes/home/robot/RobotView.h"

#include "app/scenes/home/PanelStates.h"
#include "app/scenes/home/lock/LockPanel.h"
#include "app/scenes/home/user/UserPanel.h"

namespace zorp::Scene::Home::Robot {

using namespace States;

void RobotView::Awake() {
    BasePanel::Awake();
    // With either panel unset no machine is made, and both ChangeState methods then do nothing.
    if (!userPanel || !lockPanel) return;
    _machine = std::make_unique<PanelStateMachine>(*this, MakePanelState<UserPanelState>(userPanel.Get()));
    _machine->AddState(MakePanelState<LockPanelState>(lockPanel.Get()));
}

void RobotView::ChangeStateToUser() {
    if (_machine) _machine->ChangeState<UserPanelState>();
}

void RobotView::ChangeStateToLock() {
    if (_machine) _machine->ChangeState<LockPanelState>();
}

}  // namespace zorp::Scene::Home::Robot
