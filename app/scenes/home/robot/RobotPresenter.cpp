/*
 * Turns the two robot panel signals from the bus into state changes of the view, with both
 * subscriptions held in Disposables.
 */
#include "app/scenes/home/robot/RobotPresenter.h"

#include "app/scenes/home/HomeSignals.h"

namespace zorp::Scene::Home::Robot {

void RobotPresenter::Initialize() {
    Signal.Subscribe<RobotSignal::GotoLockPanelSignal>([this] { _robotView.ChangeStateToLock(); })
        .AddTo(Disposables);
    Signal.Subscribe<RobotSignal::GotoUserPanelSignal>([this] { _robotView.ChangeStateToUser(); })
        .AddTo(Disposables);
}

}  // namespace zorp::Scene::Home::Robot
