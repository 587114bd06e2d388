#pragma once

#include <memory>

#include "app/scenes/home/BasePanelState.h"
#include "platform/engine/Object.h"

namespace zorp::Scene::Home::User::View {

class LoginPanel;
class ConnectPanel;
class DetailPanel;

// The account side of the robot: the login, connect or detail panel.
class UserPanel : public BasePanel {
  public:
    platform::engine::Handle<LoginPanel> loginPanel;
    platform::engine::Handle<ConnectPanel> connectPanel;
    platform::engine::Handle<DetailPanel> detailPanel;

    void ChangeStateToLogin();
    void ChangeStateToConnect();
    void ChangeStateToDetail();
    void Clear() override {}

    PanelStateMachine* Machine() const { return _machine.get(); }

  protected:
    // Made before the presenters run, so the login presenter's stored account stays in the inputs.
    void Awake() override;

  private:
    std::unique_ptr<PanelStateMachine> _machine;
};

}  // namespace zorp::Scene::Home::User::View
