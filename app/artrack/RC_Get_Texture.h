#pragma once

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Object.h"

// Shows a capture camera's render texture on the renderer of its own object, once the camera has
// one; optionally freezes the camera then.
class RC_Get_Texture : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::engine::Camera> RenderCamera;
    bool FreezeEnable = false;
    bool SkinnedMesh = false;

    void onGUI();

  protected:
    void Start() override;

  private:
    platform::async::Routine WaitForTexture();
};
