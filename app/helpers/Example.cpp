/*
 * Draws three stacked buttons on each GUI pass and turns presses into calls on the manager;
 * without a manager nothing is drawn.
 */
#include "app/helpers/Example.h"

#include "platform/engine/Screen.h"
#include "platform/ui/Gui.h"

namespace {

// A column of buttons from the top-left corner of the screen.
constexpr float kLeft = 10.0f;
constexpr float kTop = 10.0f;
constexpr float kWidth = 320.0f;
constexpr float kHeight = 60.0f;
constexpr float kGap = 10.0f;

// Rows count downwards while y grows upwards: at height 1920, row 0 covers y 1850 to 1910 and row
// 1 covers 1780 to 1840.
platform::engine::Rect Row(int row) {
    const float top = static_cast<float>(platform::engine::Screen::Height()) - kTop - row * (kHeight + kGap);
    return {kLeft, top - kHeight, kWidth, kHeight};
}

}  // namespace

void Example::OnGui() {
    using platform::ui::Gui;
    Animation2DManager* target = manager.Get();
    if (!target) return;
    if (Gui::Button(Row(0), kPlayOnce)) target->Play(name, true, false, true);
    if (Gui::Button(Row(1), kPlayLooped)) target->Play(name, true, true, true);
    // The third row holds Pause or Resume, never both.
    if (target->isPlaying(name)) {
        if (Gui::Button(Row(2), kPause)) target->Pause(name);
    } else if (Gui::Button(Row(2), kResume)) {
        target->Resume(name);
    }
}
