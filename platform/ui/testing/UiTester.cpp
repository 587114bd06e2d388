/*
 * Drives the UI in tests by feeding simulated input to the engine and running frames so that the
 * UI can react to it. Gestures are built from small steps, each an input change followed by one
 * frame; two changes without a frame between them would reach the UI together. Components are
 * first turned into screen points, so they take the same path as raw coordinates.
 */
#include "platform/ui/testing/UiTester.h"

#include <cmath>
#include <glm/trigonometric.hpp>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui::testing {

// Averages two opposite corners, which gives the centre even for a rotated element. An element
// without a rectangle or canvas yields (0, 0), and a tap on it would land at that point.
glm::vec2 UiTester::ScreenCenterOf(const engine::Component& element) {
    auto* rect = dynamic_cast<RectTransform*>(element.Transform());
    Canvas* canvas = Canvas::Of(element);
    if (!rect || !canvas) return {0.0f, 0.0f};
    const auto corners = rect->GetWorldCorners();
    return canvas->RootCanvas()->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
}

void UiTester::Frames(int count) {
    EventSystem::Current();
    engine::FrameLoop::Get().Run(count, step_);
}

void UiTester::Tap(glm::vec2 point) {
    Press(point);
    Release();
}

void UiTester::Tap(const engine::Component& element) {
    Tap(ScreenCenterOf(element));
}

void UiTester::Press(glm::vec2 point) {
    engine::Input::SimulateMouseMove(point);
    engine::Input::SimulateMouseDown(0);
    Frames(1);
}

void UiTester::Press(const engine::Component& element) {
    Press(ScreenCenterOf(element));
}

void UiTester::Release() {
    engine::Input::SimulateMouseUp(0);
    Frames(1);
}

void UiTester::Drag(glm::vec2 from, glm::vec2 to, int steps) {
    Press(from);
    // At least one move is needed for the pointer to reach `to`. Five steps over 100 pixels stop
    // at 20, 40, 60, 80 and 100.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        engine::Input::SimulateMouseMove(from + (to - from) * t);
        Frames(1);
    }
    Release();
}

void UiTester::TwoFingers(glm::vec2 centre, glm::vec2 span, glm::vec2 spanTo, int steps) {
    if (steps < 1) steps = 1;
    engine::Input::SimulateTouchBegin(0, centre - span * 0.5f);
    engine::Input::SimulateTouchBegin(1, centre + span * 0.5f);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // A span going from 100 to 200 around x 300 moves the fingers from 250 and 350 to 200 and
        // 400.
        const glm::vec2 now = span + (spanTo - span) * t;
        engine::Input::SimulateTouchMove(0, centre - now * 0.5f);
        engine::Input::SimulateTouchMove(1, centre + now * 0.5f);
        Frames(1);
    }
    engine::Input::SimulateTouchEnd(0);
    engine::Input::SimulateTouchEnd(1);
    Frames(1);
}

void UiTester::Pinch(glm::vec2 centre, float fromDistance, float toDistance, int steps) {
    TwoFingers(centre, {fromDistance, 0.0f}, {toDistance, 0.0f}, steps);
}

void UiTester::Twist(glm::vec2 centre, float distance, float degrees, int steps) {
    if (steps < 1) steps = 1;
    engine::Input::SimulateTouchBegin(0, centre - glm::vec2(distance * 0.5f, 0.0f));
    engine::Input::SimulateTouchBegin(1, centre + glm::vec2(distance * 0.5f, 0.0f));
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each angle is worked out from the start, not added to the last one, so rounding errors
        // do not build up: 90 degrees in 3 steps gives 30, 60 and 90.
        const float a = glm::radians(degrees) * static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec2 half = glm::vec2(std::cos(a), std::sin(a)) * (distance * 0.5f);
        engine::Input::SimulateTouchMove(0, centre - half);
        engine::Input::SimulateTouchMove(1, centre + half);
        Frames(1);
    }
    engine::Input::SimulateTouchEnd(0);
    engine::Input::SimulateTouchEnd(1);
    Frames(1);
}

void UiTester::Type(InputField& field, const std::string& text) {
    Tap(field);
    TypeText(text);
}

void UiTester::TypeText(const std::string& text) {
    Keyboard::Type(text);
    Frames(1);
}

}  // namespace platform::ui::testing

namespace platform::ui::testing {

bool UiTester::TapGuiButton(const std::string& text) {
    const Gui::Control* control = Gui::Find(text);
    // Other kinds of control with the same text do not count.
    if (!control || control->kind != "Button") return false;
    // The GUI rectangle is used directly as screen coordinates, with no canvas conversion. The
    // centre is copied before any frame runs, so the control is not read after a new GUI pass.
    Tap(control->rect.Center());
    return true;
}

}  // namespace platform::ui::testing
