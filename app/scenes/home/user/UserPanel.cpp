/*
 * Holds the account side's three panels as states of one machine, built in Awake.
 * UserPanelPresenter picks the state through the ChangeState methods as login events arrive.
 */
#include "app/scenes/home/user/UserPanel.h"

#include "app/scenes/home/PanelStates.h"
#include "app/scenes/home/user/ConnectPanel.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"

namespace zorp::Scene::Home::User::View {

using namespace States;

void UserPanel::Awake() {
    BasePanel::Awake();
    // All three panels are required: if one is unset no machine exists, and the ChangeState
    // methods do nothing.
    if (!loginPanel || !connectPanel || !detailPanel) return;
    _machine = std::make_unique<PanelStateMachine>(*this, MakePanelState<LoginPanelState>(loginPanel.Get()));
    _machine->AddState(MakePanelState<ConnectPanelState>(connectPanel.Get()));
    _machine->AddState(MakePanelState<DetailPanelState>(detailPanel.Get()));
}

void UserPanel::ChangeStateToLogin() {
    if (_machine) _machine->ChangeState<LoginPanelState>();
}
void UserPanel::ChangeStateToConnect() {
    if (_machine) _machine->ChangeState<ConnectPanelState>();
}
void UserPanel::ChangeStateToDetail() {
    if (_machine) _machine->ChangeState<DetailPanelState>();
}

}  // namespace zorp::Scene::Home::User::View
