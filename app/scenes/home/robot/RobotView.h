#pragma once

#include <memory>

#include "app/scenes/home/BasePanelState.h"
#include "platform/engine/Object.h"

namespace zorp::Scene::Home::User::View {
class UserPanel;
}
namespace zorp::Scene::Home::Lock::View {
class LockPanel;
}

namespace zorp::Scene::Home::Robot {

// The robot's speech bubble: the account side (user panel) or the parental side (lock panel).
class RobotView : public BasePanel {
  public:
    platform::engine::Handle<User::View::UserPanel> userPanel;
    platform::engine::Handle<Lock::View::LockPanel> lockPanel;

    void ChangeStateToUser();
    void ChangeStateToLock();
    void Clear() override {}

    PanelStateMachine* Machine() const { return _machine.get(); }

  protected:
    // The machine is made as soon as the panel exists, so that the presenters find it in place.
    void Awake() override;

  private:
    std::unique_ptr<PanelStateMachine> _machine;
};

}  // namespace zorp::Scene::Home::Robot
