#pragma once

#include <string>

struct SDL_Window;

namespace platform::desktop {

struct WindowOptions {
    int width = 540;  // a portrait phone shape
    int height = 960;
    bool fullscreen = false;
    std::string title = "StarOrchard";
};

// The desktop window. Once open it hooks into the frame loop: at the start of each frame's Input
// phase it takes SDL's events (mouse and touch as fingers, keys, typed and composed text, resize,
// focus, minimise, close) into the engine's Input, Screen and Application; at the end of the
// Render phase it shows the renderer's screen buffer through a streaming texture. Screen follows
// the window's drawable size, so the renderer draws at the window's resolution. Main thread only.
class SdlWindow {
  public:
    // False, with a clear line, when there is no display (the app then runs headless).
    static bool Open(const WindowOptions& options);
    static void Close();
    static bool IsOpen();

    // Takes every pending SDL event now (the frame hook calls it).
    static void PumpEvents();
    // Shows the screen buffer now (the frame hook calls it); nothing while minimised.
    static void Present();
    static int PresentedFrames();
    // The video driver in use ("x11", "wayland", "dummy"...), empty when closed.
    static std::string Driver();
    // The SDL window (null when closed), for what must act on it directly.
    static SDL_Window* Handle();
};

}  // namespace platform::desktop
