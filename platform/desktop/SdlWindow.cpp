/*
 * Joins an SDL window to the engine through two frame-loop hooks. The first, early in the input
 * phase, polls SDL events and turns them into simulated mouse, touch, key and text input, window
 * size changes and application focus or pause. The second, last in the render phase, copies the
 * engine's back buffer into a streaming texture and shows it. Both share one static state, which
 * Open fills and Close resets; pointer positions are converted there from window points to screen
 * pixels with a lower-left origin.
 */
#include "platform/desktop/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/X11DisplayLost.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Keyboard.h"

namespace platform::desktop {
namespace {

using engine::Input;
using engine::KeyCode;
using engine::Log;

// Before the engine applies the frame's input (its own hook runs at -100).
constexpr int kEventOrder = -200;
// After every camera and overlay.
constexpr int kPresentOrder = INT_MAX;

// All that lives as long as one window. Close replaces it with a fresh value, so nothing from one
// window, such as a held button or a finger, reaches the next.
struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int windowWidth = 1;  // in window points, as mouse events come
    int windowHeight = 1;
    // Stops presenting and pairs each application pause with one resume.
    bool minimized = false;
    bool leftDown = false;
    // The latest mouse position not yet passed to the engine; several motions in one frame
    // collapse into it.
    std::optional<glm::vec2> pendingMove;
    // Maps SDL's finger ids, which can be arbitrary large numbers, to small indices counted from
    // 0.
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 0;
    engine::HookId eventsHook = 0;
    engine::HookId presentHook = 0;
    int presented = 0;
    Uint64 openedAt = 0;
    std::string driver;
};

State& S() {
    static State state;
    return state;
}

// Letters and digits are mapped by offset, which needs both enums to run consecutively: SDLK_c is
// 2 after SDLK_a and becomes KeyCode::A + 2. Keys without a mapping give None, which the event
// handler drops.
KeyCode MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + static_cast<int>(key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        default:
            return KeyCode::None;
    }
}

// Screen pixels (origin lower left, the drawable's resolution) of a point in window coordinates.
glm::vec2 ToScreen(float x, float y) {
    // With an 800 x 600 window drawn at 1600 x 1200, the point (100, 50) becomes (200, 1200 - 100)
    // = (200, 1100).
    const State& s = S();
    const float sx =
        static_cast<float>(engine::Screen::Width()) / static_cast<float>(std::max(s.windowWidth, 1));
    const float sy =
        static_cast<float>(engine::Screen::Height()) / static_cast<float>(std::max(s.windowHeight, 1));
    return {x * sx, static_cast<float>(engine::Screen::Height()) - y * sy};
}

// Reads two sizes: the window's, which scales pointer positions, and the renderer's output, which
// becomes the engine's screen. They differ on high-DPI displays.
void FollowSize() {
    State& s = S();
    SDL_GetWindowSize(s.window, &s.windowWidth, &s.windowHeight);
    int width = 0;
    int height = 0;
    // The window size is already stored here; a failed or empty output size leaves the engine's
    // screen at its last usable one.
    if (SDL_GetRendererOutputSize(s.renderer, &width, &height) != 0 || width <= 0 || height <= 0) return;
    if (width == engine::Screen::Width() && height == engine::Screen::Height()) return;
    engine::Screen::SetSize(width, height);
    // A square output counts as portrait.
    engine::Screen::SetOrientation(width > height ? engine::ScreenOrientation::LandscapeLeft
                                                  : engine::ScreenOrientation::Portrait);
}

// Passes on the waiting mouse position, if there is one, and clears it so it is sent once.
void FlushMove() {
    State& s = S();
    if (s.pendingMove) Input::SimulateMouseMove(*s.pendingMove);
    s.pendingMove.reset();
}

// Returns the index of a known finger. An unknown one gets the next index if it is just touching
// down, and -1 otherwise, so a move or lift whose start was not seen is ignored.
int FingerOf(SDL_FingerID id, bool begin) {
    State& s = S();
    auto it = s.fingers.find(id);
    if (it != s.fingers.end()) return it->second;
    if (!begin) return -1;
    return s.fingers[id] = s.nextFinger++;
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    State& s = S();
    switch (event.event) {
        // SDL can send both events for one resize; the second finds the size unchanged and
        // FollowSize returns early.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            FollowSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine::Application::SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            engine::Application::SetFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            s.minimized = true;
            engine::Application::SetPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // SDL also reports these when a window that was never minimized changes size state;
            // the flag keeps that from sending a resume without a pause.
            if (s.minimized) {
                s.minimized = false;
                engine::Application::SetPause(false);
            }
            break;
        default:
            break;
    }
}

void HandleEvent(const SDL_Event& event) {
    State& s = S();
    switch (event.type) {
        case SDL_QUIT:
            Log::Info("Window: closed");
            engine::Application::Quit();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger; it comes as a touch
            // Just stored; the engine gets the last position when a button event comes or the
            // queue is empty.
            s.pendingMove = ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            s.pendingMove = ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            // The position must reach the engine before the button change, or the press would land
            // where the pointer was before.
            FlushMove();
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A repeated press or release without its opposite is dropped, so the engine sees
            // strict pairs.
            if (down == s.leftDown) break;
            s.leftDown = down;
            down ? Input::SimulateMouseDown(0) : Input::SimulateMouseUp(0);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: 0.5 across an 800 point
            // window is 400, which ToScreen then scales to pixels.
            const glm::vec2 at = ToScreen(event.tfinger.x * static_cast<float>(s.windowWidth),
                                          event.tfinger.y * static_cast<float>(s.windowHeight));
            const int finger = FingerOf(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (finger < 0) break;
            if (event.type == SDL_FINGERDOWN) {
                Input::SimulateTouchBegin(finger, at);
            } else if (event.type == SDL_FINGERMOTION) {
                Input::SimulateTouchMove(finger, at);
            } else {
                Input::SimulateTouchEnd(finger);
                s.fingers.erase(event.tfinger.fingerId);
                // Indices restart at 0 once no finger is left. While one stays down the count goes
                // on, so a new finger cannot take an index still in use.
                if (s.fingers.empty()) s.nextFinger = 0;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode key = MapKey(event.key.keysym.sym);
            if (key == KeyCode::None) break;
            if (event.type == SDL_KEYUP) {
                // A release is passed on whether or not its press was; only presses are filtered
                // for repeats.
                Input::SimulateKeyUp(key);
            } else if (!event.key.repeat) {
                Input::SimulateKeyDown(key);
            } else if (key == KeyCode::Backspace || key == KeyCode::Delete) {
                // A held erase key keeps erasing: each repeat is a new press.
                Input::SimulateKeyUp(key);
                Input::SimulateKeyDown(key);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Committed text replaces what the input method was composing, so the preview is
            // cleared before the text is typed.
            ui::Keyboard::SetComposition("");
            ui::Keyboard::Type(event.text.text);
            break;
        case SDL_TEXTEDITING:
            ui::Keyboard::SetComposition(event.edit.text);
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (event.adevice.iscapture) {
                Log::Warning("Microphone: a capture device went away");
            } else {
                // Closes the sound output if this is its device; other ids change nothing.
                SdlAudio::DeviceRemoved(event.adevice.which);
            }
            break;
        default:
            break;
    }
}

// Returns true with a texture of exactly this size, remaking it only when the size differs. After
// a failure the pointer is null, so the next frame tries again.
bool EnsureTexture(int width, int height) {
    State& s = S();
    if (s.texture && s.textureWidth == width && s.textureHeight == height) return true;
    if (s.texture) SDL_DestroyTexture(s.texture);
    // RGBA32 means the bytes lie in the order red, green, blue, alpha on any byte order. Present
    // copies the engine's pixels into it unconverted, so both layouts must stay the same.
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!s.texture) {
        Log::Error(std::string("Window: cannot make a ") + std::to_string(width) + " x " +
                   std::to_string(height) + " texture: " + SDL_GetError());
        s.textureWidth = s.textureHeight = 0;
        return false;
    }
    // The frame replaces what is below it, so alpha values left in the buffer do not darken the
    // picture.
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    s.textureWidth = width;
    s.textureHeight = height;
    return true;
}

// Said and done from inside the Xlib call that noticed the loss: quit the app's way (the quit
// listeners run, the preferences are saved); the caller then leaves at once.
void OnDisplayLost() {
    Log::Error("Window: the display went away; the app quits");
    engine::Application::Quit();
}

// Goes from texture to renderer to window because each depends on the next. Every handle is
// checked, so it also cleans up after an Open that got only part of the way.
void Destroy() {
    State& s = S();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.textureWidth = s.textureHeight = 0;
}

}  // namespace

// Returns true at once when a window exists. Every failure releases what was started, logs the
// reason and returns false, leaving the window handle null.
bool SdlWindow::Open(const WindowOptions& options) {
    State& s = S();
    if (s.window) return true;
    // A window among others: leave the screen saver and the compositor as the desktop has them.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The frame is drawn on the CPU already; presenting it is one copy into the window's own
    // framebuffer (shared memory on X11), without starting a GL driver and its threads. The
    // environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) still chooses otherwise.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The hints above have to be set before this and before the renderer is made, as SDL reads
    // them while creating things.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning(std::string("Window: no display (") + SDL_GetError() + "); running headless");
        return false;
    }
    // Without a display SDL falls back on drivers that show nothing: that is no display, unless
    // one of them was asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        Log::Warning("Window: no display (only SDL's " + driver + " video driver); running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.width, 1), std::max(options.height, 1), flags);
    if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    // A failed window leaves the renderer null too, so one check covers both failures. The message
    // is built before the cleanup, whose SDL calls could replace the error text.
    if (!s.renderer) {
        Log::Warning(std::string("Window: cannot open a window (") + SDL_GetError() + "); running headless");
        Destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(s.window, 1, 1);
    s.driver = driver;
    s.openedAt = SDL_GetTicks64();
    // Only the X11 driver has an X connection to lose.
    if (s.driver == "x11") OnX11DisplayLost(OnDisplayLost);
    // Sets the engine's screen before the first frame, without waiting for a resize event.
    FollowSize();
    // SDL sends text events only while text input is on; it stays on until Close.
    SDL_StartTextInput();
    Log::Info("Window: " + std::to_string(engine::Screen::Width()) + " x " +
              std::to_string(engine::Screen::Height()) + (options.fullscreen ? " full screen" : "") + " on " +
              s.driver);
    auto& loop = engine::FrameLoop::Get();
    // The engine's input adds its frame hook on first use; make sure it is there before events come,
    // or the first events would wait a frame.
    (void)Input::MousePosition();
    s.eventsHook = loop.Add(
        engine::Phase::Input, [] { PumpEvents(); }, kEventOrder);
    s.presentHook = loop.Add(
        engine::Phase::Render, [] { Present(); }, kPresentOrder);
    return true;
}

// Does nothing without a window. The hooks go first so neither can run on destroyed handles, and
// the statistics are logged before the state they come from is reset.
void SdlWindow::Close() {
    State& s = S();
    if (!s.window) return;
    auto& loop = engine::FrameLoop::Get();
    loop.Remove(s.eventsHook);
    loop.Remove(s.presentHook);
    s.eventsHook = s.presentHook = 0;
    SDL_StopTextInput();
    const double seconds = static_cast<double>(SDL_GetTicks64() - s.openedAt) / 1000.0;
    // Guards the division below; 600 frames in 10 s are logged as 60.0 a second.
    if (seconds > 0.0) {
        char line[96];
        std::snprintf(line, sizeof line, "Window: %d frames shown in %.1f s (%.1f a second)", s.presented,
                      seconds, s.presented / seconds);
        Log::Info(line);
    }
    Destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s = State{};
}

bool SdlWindow::IsOpen() {
    return S().window != nullptr;
}

std::string SdlWindow::Driver() {
    return S().driver;
}

// Null while no window is open; the window still belongs to this code, and Close destroys it.
SDL_Window* SdlWindow::Handle() {
    return S().window;
}

int SdlWindow::PresentedFrames() {
    return S().presented;
}

// Runs once a frame, ahead of the engine's own input hook, so what it simulates counts in the same
// frame.
void SdlWindow::PumpEvents() {
    State& s = S();
    if (!s.window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // Sends the last motion when no button event has already done so.
    FlushMove();
    // A window always has a screen to show, also in scenes without a camera (the UI draws on it).
    engine::Camera::ScreenBuffer();
}

// Skipped while minimized, so such frames are not counted as shown. Without a usable back buffer
// or texture the window is cleared to black and still presented.
void SdlWindow::Present() {
    State& s = S();
    if (!s.window || s.minimized) return;
    const std::shared_ptr<engine::RenderTexture> screen = engine::RenderTexture::BackBuffer();
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (screen && screen->IsCreated() && EnsureTexture(screen->Width(), screen->Height())) {
        void* pixels = nullptr;
        int pitch = 0;
        // Locking gives write-only memory whose old content is undefined, so every row is written
        // below.
        if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
            // The buffer's row 0 is the bottom; the texture's is the top.
            const std::span<const engine::Color32> source = std::as_const(*screen).Pixels();
            const int width = screen->Width();
            const int height = screen->Height();
            const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(engine::Color32);
            for (int y = 0; y < height; ++y) {
                // With 4 rows, texture row 0 takes buffer row 3 and row 3 takes row 0. Rows are
                // copied one at a time because the pitch may be larger than the row's own bytes.
                std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch,
                            source.data() + static_cast<std::size_t>(height - 1 - y) * width, rowBytes);
            }
            SDL_UnlockTexture(s.texture);
            // Null rectangles stretch the whole texture over the whole output, which covers a
            // buffer whose size differs from the window's.
            SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        }
    }
    SDL_RenderPresent(s.renderer);
    ++s.presented;
}

}  // namespace platform::desktop
