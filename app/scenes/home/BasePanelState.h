#pragma once

#include <memory>

#include "app/scenes/home/BasePanel.h"
#include "platform/services/StateMachine.h"

namespace zorp::Scene::Home {

using PanelStateMachine = platform::services::StateMachine<BasePanel>;

// A state that wraps one panel: hidden when added, cleared and shown when entered, hidden when
// left. Subclasses only give the state a type of its own, which keys it in its machine.
class BasePanelState : public platform::services::State<BasePanel> {
  public:
    explicit BasePanelState(BasePanel& panel) : _visible(panel), _clearable(panel) {}

    void OnInitialized() override { _visible.Hide(); }
    void Begin() override {
        _clearable.Clear();
        _visible.Show();
    }
    void End() override { _visible.Hide(); }

  private:
    IVisible& _visible;
    IClearable& _clearable;
};

// A state of type T over `panel`, ready for a machine.
template <class T>
std::unique_ptr<T> MakePanelState(BasePanel* panel) {
    return std::make_unique<T>(*panel);
}

}  // namespace zorp::Scene::Home
