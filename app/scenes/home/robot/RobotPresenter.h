#pragma once

#include "app/core/BasePresenter.h"
#include "app/scenes/home/robot/RobotView.h"
#include "platform/di/Inject.h"

namespace zorp::Scene::Home::Robot {

// Switches the robot's bubble between the account and the lock side.
class RobotPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, RobotView&>;
    RobotPresenter(platform::di::SignalBus& signal, RobotView& robotView)
        : BasePresenter(signal), _robotView(robotView) {}

    void Initialize() override;

  private:
    RobotView& _robotView;
};

}  // namespace zorp::Scene::Home::Robot
