#pragma once

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Button.h"

namespace zorp::Scene::Read {

// What the scene data binds to a button's taps: a call (the page controls' operations) or a UI
// event sent by name from the button's object.
class ClickBinding : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Button> button;
    std::function<void()> onClick;

    // Sends the UI event `eventName` from the button's object on every tap.
    static ClickBinding* SendEvent(platform::ui::Button& button, const std::string& eventName);
    static ClickBinding* Call(platform::ui::Button& button, std::function<void()> call);

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Disposable _click;
};

}  // namespace zorp::Scene::Read
