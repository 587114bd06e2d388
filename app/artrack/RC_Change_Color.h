#pragma once

#include "platform/engine/Behaviour.h"

// Tints the material of its own renderer; blue from the start.
class RC_Change_Color : public platform::engine::Behaviour {
  public:
    void ColorRed();
    void ColorGreen();
    void ColorBlue();

  protected:
    void Start() override;

  private:
    void Tint(int r, int g, int b);
};
