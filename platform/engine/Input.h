#pragma once

#include <glm/vec2.hpp>
#include <vector>

namespace platform::engine {

enum class KeyCode {
    None,
    Escape,  // also the Android back key
    Return,
    Space,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    LeftControl,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // pixels, origin at the lower-left corner
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Keys, the mouse and touches as the current frame sees them. Events (from the desktop back end
// or a test, on the main thread) are queued and applied in the Input phase of the next frame; each
// key, button, finger and the pointer position changes at most once per frame, later events wait
// for the following frames in order. So a press is "down" for exactly one frame, and a key
// pressed and released at once is down in one frame and up in the next.
// The first touch also drives mouse button 0 and the pointer position, as on phones.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();

    static int TouchCount();
    static Touch GetTouch(int index);  // a default touch when out of range
    static const std::vector<Touch>& Touches();

    static bool SimulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool simulate);

    // Injection.
    static void SimulateKeyDown(KeyCode key);
    static void SimulateKeyUp(KeyCode key);
    static void SimulateKeyPress(KeyCode key);  // down, then up a frame later
    static void SimulateMouseMove(glm::vec2 position);
    static void SimulateMouseDown(int button = 0);
    static void SimulateMouseDown(glm::vec2 position, int button = 0);
    static void SimulateMouseUp(int button = 0);
    static void SimulateClick(glm::vec2 position, int button = 0);  // move and down, then up
    static void SimulateTouchBegin(int fingerId, glm::vec2 position);
    static void SimulateTouchMove(int fingerId, glm::vec2 position);
    static void SimulateTouchEnd(int fingerId);
    static void SimulateTouchCancel(int fingerId);
};

}  // namespace platform::engine
