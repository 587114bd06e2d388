#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Material.h"
#include "platform/engine/Screen.h"

// Keeps the flip and turn flags of the RegionCapture on its object in step with the screen
// orientation (a back camera only; a front camera keeps the template's flags).
class DeviceOrientation : public platform::engine::Behaviour {
  public:
    bool FrontCamera = false;
    bool FlipX = false;
    bool FlipX_check = false;
    bool FlipY = false;
    bool FlipY_check = false;
    bool Rotate90 = false;
    bool Rotate90_check = false;
    bool Init = false;
    platform::engine::ScreenOrientation Orient = platform::engine::ScreenOrientation::Unknown;
    std::shared_ptr<platform::engine::Material> CustomBackgroundMaterial;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Apply(platform::engine::ScreenOrientation orientation);
};
