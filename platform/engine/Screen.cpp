/*
 * Keeps one process-wide record of screen values, created on first access, that the setters write
 * and the getters read back.
 */
#include "platform/engine/Screen.h"

#include <algorithm>
#include <optional>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {
namespace {

struct State {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    float dpi = 320.0f;
};

State& S() {
    static State* state = [] {
        auto* created = new State();
        // Reset assigns into the same object, so the static pointer stays valid while the values,
        // a set safe area included, return to their defaults.
        FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

}  // namespace

int Screen::Width() {
    return S().width;
}
int Screen::Height() {
    return S().height;
}

void Screen::SetSize(int width, int height) {
    // Clamping to 1 keeps zero and negative sizes out: SetSize(0, -5) stores 1 x 1.
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}

Rect Screen::SafeArea() {
    const State& s = S();
    // A set area survives later SetSize calls until the loop reset.
    return s.safeArea ? *s.safeArea
                      : Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetSafeArea(Rect area) {
    S().safeArea = area;
}

ScreenOrientation Screen::Orientation() {
    return S().orientation;
}
void Screen::SetOrientation(ScreenOrientation orientation) {
    S().orientation = orientation;
}

float Screen::Dpi() {
    return S().dpi;
}
void Screen::SetDpi(float dpi) {
    S().dpi = dpi;
}

}  // namespace platform::engine
