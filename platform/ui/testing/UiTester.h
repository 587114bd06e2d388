#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/engine/Component.h"

namespace platform::ui {
class InputField;
}

namespace platform::ui::testing {

// Acts on the UI as a user would: through the engine's simulated pointer and keyboard and the
// real hit testing, stepping the frame loop itself with a fixed step. Never sleeps.
class UiTester {
  public:
    explicit UiTester(double step = 1.0 / 60.0) : step_(step) {}

    // Where an element's rectangle centre is on the screen.
    static glm::vec2 ScreenCenterOf(const engine::Component& element);

    void Frames(int count);
    // Pointer down at `point` in one frame, up in the next.
    void Tap(glm::vec2 point);
    void Tap(const engine::Component& element);
    // Pointer down at `point` (one frame) and, separately, up where the pointer is (one frame).
    void Press(glm::vec2 point);
    void Press(const engine::Component& element);
    void Release();
    // Down at `from`, `steps` frames of moves reaching `to`, then up: a drag.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 5);
    // Taps the field (which selects it and starts editing), then types `text` (one frame).
    void Type(InputField& field, const std::string& text);
    // Types into whatever is selected now.
    void TypeText(const std::string& text);
    // Taps the immediate-mode GUI button of that text as drawn by the last GUI pass; false when
    // the last pass drew none.
    bool TapGuiButton(const std::string& text);
    // Two fingers about `centre`, on opposite sides along x, going from `fromDistance` to
    // `toDistance` pixels apart over `steps` frames, then lifted.
    void Pinch(glm::vec2 centre, float fromDistance, float toDistance, int steps = 5);
    // Two fingers `distance` pixels apart about `centre` turning together by `degrees`
    // (anticlockwise on the screen for positive angles) over `steps` frames, then lifted.
    void Twist(glm::vec2 centre, float distance, float degrees, int steps = 5);

  private:
    // Fingers 0 and 1 at `centre` -/+ half of `span`, moving to `centre` -/+ half of `spanTo`.
    void TwoFingers(glm::vec2 centre, glm::vec2 span, glm::vec2 spanTo, int steps);

    double step_;
};

}  // namespace platform::ui::testing
