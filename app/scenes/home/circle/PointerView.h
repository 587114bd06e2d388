#pragma once

#include "platform/engine/Behaviour.h"

namespace zorp::Scene::Home::Circle {

// A needle that points at one of the Home screen's parts.
class PointerView : public platform::engine::Behaviour {
  public:
    float noneAngle = 180.0f;
    float languageAngle = 0.0f;
    float guideAngle = 45.0f;
    float loginAngle = 90.0f;
    float duration = 0.2f;

    void SetPointerToNone() { TurnTo(noneAngle); }
    void SetPointerToLanguage() { TurnTo(languageAngle); }
    void SetPointerToGuide() { TurnTo(guideAngle); }
    void SetPointerToLogin() { TurnTo(loginAngle); }

  protected:
    void Start() override;

  private:
    void TurnTo(float angle);
};

}  // namespace zorp::Scene::Home::Circle
