#include "platform/ui/testing/UiTester.h"

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui::testing {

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
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        engine::Input::SimulateMouseMove(from + (to - from) * t);
        Frames(1);
    }
    Release();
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
    if (!control || control->kind != "Button") return false;
    Tap(control->rect.Center());
    return true;
}

}  // namespace platform::ui::testing
