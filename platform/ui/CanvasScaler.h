#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/Behaviour.h"

namespace platform::ui {

// How a screen canvas scales its elements with the screen: a constant factor, or so that a
// reference resolution fits the screen, matched on width (0), height (1) or a mix in between.
class CanvasScaler : public engine::Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode UiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode) { mode_ = mode; }
    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 resolution) { referenceResolution_ = resolution; }
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = match; }
    float ConstantScaleFactor() const { return constantScale_; }
    void SetConstantScaleFactor(float factor) { constantScale_ = factor; }
    // Sprite pixels per canvas unit at a sprite's own pixels-per-unit of this value.
    float ReferencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }

    // Screen pixels per canvas unit for a screen of `screenSize` pixels.
    float ScaleFactorFor(glm::vec2 screenSize) const;

  private:
    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{1080.0f, 1920.0f};
    float match_ = 0.0f;
    float constantScale_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
};

}  // namespace platform::ui
