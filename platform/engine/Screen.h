#pragma once

#include "platform/engine/Rect.h"

namespace platform::engine {

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

// The screen in pixels, origin at the lower-left corner. Set by the desktop back end or tests;
// a phone-shaped portrait screen until then.
class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int Width();
    static int Height();
    // The safe area follows the size unless one was set.
    static void SetSize(int width, int height);

    static Rect SafeArea();
    static void SetSafeArea(Rect area);

    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    static float Dpi();
    static void SetDpi(float dpi);
};

}  // namespace platform::engine
