#pragma once

#include "platform/engine/Behaviour.h"

namespace platform::ui {

// A behaviour that draws with Gui: OnGui runs once a frame while it is enabled on an active
// object, after the frame's late updates.
class GuiBehaviour : public engine::Behaviour {
  protected:
    virtual void OnGui() = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class GuiPass;
};

}  // namespace platform::ui
