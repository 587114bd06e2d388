/*
 * Turns queued events into the key, mouse and touch state that the getters read. The Simulate
 * functions just queue; ApplyFrame, hooked into the Input phase, clears the previous frame's edges
 * and then applies events from the front of the queue until one would change something already
 * changed this frame. The rest waits, so a press and release queued together show as down in one
 * frame and up in the next. Everything lives in one State, made by S() on first use and cleared
 * when the frame loop resets.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {
namespace {

struct Event {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel
    };
    Kind kind;
    int code = 0;  // key, button or finger
    glm::vec2 position{0.0f};
};

constexpr int kKeys = static_cast<int>(KeyCode::Count);

struct State {
    std::mutex queueMutex;
    std::deque<Event> queue;

    // held lasts until the release, while down and up mark changes of the current frame only.
    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<bool, Input::kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    glm::vec2 mousePosition{0.0f};
    std::vector<Touch> touches;
    bool simulateMouse = true;
    // Starts at the largest value, so the first S() call sees a different generation and adds the
    // hook.
    std::uint64_t hooksGeneration = static_cast<std::uint64_t>(-1);

    // Runs as a reset handler, before the loop drops its hooks and raises its generation.
    // hooksGeneration is left alone, so the next S() call notices the change and adds the hook
    // again.
    void Clear() {
        {
            std::lock_guard lock(queueMutex);
            queue.clear();
        }
        held = {};
        down = {};
        up = {};
        mouseHeld = {};
        mouseDown = {};
        mouseUp = {};
        mousePosition = glm::vec2(0.0f);
        touches.clear();
        simulateMouse = true;
    }
};

void ApplyFrame();

State& S() {
    // Allocated once and not deleted, so the state stays usable while other statics are destroyed
    // at exit.
    static State* state = [] {
        auto* created = new State();
        FrameLoop::Get().OnReset([created] { created->Clear(); });
        return created;
    }();
    FrameLoop& loop = FrameLoop::Get();
    if (state->hooksGeneration != loop.Generation()) {
        state->hooksGeneration = loop.Generation();
        // Order -100 puts this ahead of Input hooks with the default order 0, so they read the new
        // frame's state.
        loop.Add(
            Phase::Input, [] { ApplyFrame(); }, -100);
    }
    return *state;
}

bool ValidKey(KeyCode key) {
    // None and Count are both excluded, which keeps the key arrays within bounds.
    return key > KeyCode::None && key < KeyCode::Count;
}
bool ValidButton(int button) {
    return button >= 0 && button < Input::kMouseButtons;
}

void Queue(Event event) {
    State& s = S();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back(event);
}

// The pointer is good only until the touch list next grows or shrinks.
Touch* FindTouch(State& s, int fingerId) {
    for (Touch& touch : s.touches) {
        if (touch.fingerId == fingerId) return &touch;
    }
    return nullptr;
}

// A channel is what one event changes; each changes at most once a frame.
int Channel(const Event& e) {
    // Press and release of one key share a number, as do those of one button: button 2 gives 1003
    // for both. Finger 0 gives 2000 for all its events. Key codes must stay below 1000 to keep
    // clear of the mouse.
    switch (e.kind) {
        case Event::Kind::KeyDown:
        case Event::Kind::KeyUp:
            return e.code;
        case Event::Kind::MouseMove:
            return 1000;
        case Event::Kind::MouseDown:
        case Event::Kind::MouseUp:
            return 1001 + e.code;
        default:
            return 2000 + e.code;
    }
}

void Apply(State& s, const Event& e) {
    switch (e.kind) {
        case Event::Kind::KeyDown:
            // A repeated press while the key is held makes no new down edge, and a release without
            // a press makes no up edge.
            if (!s.held[e.code]) s.held[e.code] = s.down[e.code] = true;
            break;
        case Event::Kind::KeyUp:
            if (s.held[e.code]) {
                s.held[e.code] = false;
                s.up[e.code] = true;
            }
            break;
        case Event::Kind::MouseMove:
            s.mousePosition = e.position;
            break;
        case Event::Kind::MouseDown:
            if (!s.mouseHeld[e.code]) s.mouseHeld[e.code] = s.mouseDown[e.code] = true;
            break;
        case Event::Kind::MouseUp:
            if (s.mouseHeld[e.code]) {
                s.mouseHeld[e.code] = false;
                s.mouseUp[e.code] = true;
            }
            break;
        case Event::Kind::TouchBegin:
            if (!FindTouch(s, e.code))
                s.touches.push_back({e.code, e.position, glm::vec2(0.0f), TouchPhase::Began});
            break;
        case Event::Kind::TouchMove:
            if (Touch* touch = FindTouch(s, e.code)) {
                // A finger moves at most once a frame, so this is its whole movement for the
                // frame.
                touch->deltaPosition = e.position - touch->position;
                touch->position = e.position;
                touch->phase = TouchPhase::Moved;
            }
            break;
        case Event::Kind::TouchEnd:
        case Event::Kind::TouchCancel:
            if (Touch* touch = FindTouch(s, e.code)) {
                // The touch stays listed with its last position for this frame, so readers can see
                // the end; the next ApplyFrame removes it.
                touch->phase = e.kind == Event::Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
    }
}

void ApplyFrame() {
    State& s = S();
    s.down = {};
    s.up = {};
    s.mouseDown = {};
    s.mouseUp = {};
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : s.touches) {
        // Survivors count as still until an event below says otherwise, so Began and Moved each
        // last one frame.
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }

    std::vector<Event> events;
    {
        std::lock_guard lock(s.queueMutex);
        std::vector<int> used;
        while (!s.queue.empty()) {
            const int channel = Channel(s.queue.front());
            // Stops instead of skipping ahead, to keep events in order. For A down, A up, B down,
            // the first frame applies A down and the second applies the other two.
            if (std::find(used.begin(), used.end(), channel) != used.end()) break;
            used.push_back(channel);
            events.push_back(s.queue.front());
            s.queue.pop_front();
        }
    }
    bool touched = false;
    for (const Event& e : events) {
        Apply(s, e);
        touched = touched || Channel(e) >= 2000;
    }

    // The mouse follows the oldest listed touch, and only in frames with a touch event, so a
    // resting finger does not override mouse events. When that finger is gone, the next one moves
    // the pointer but does not press, as its Began phase has passed.
    if (s.simulateMouse && touched && !s.touches.empty()) {
        const Touch& primary = s.touches.front();
        s.mousePosition = primary.position;
        if (primary.phase == TouchPhase::Began && !s.mouseHeld[0]) s.mouseHeld[0] = s.mouseDown[0] = true;
        if ((primary.phase == TouchPhase::Ended || primary.phase == TouchPhase::Canceled) && s.mouseHeld[0]) {
            s.mouseHeld[0] = false;
            s.mouseUp[0] = true;
        }
    }
}

}  // namespace

bool Input::GetKey(KeyCode key) {
    // The range test comes first, so a bad key reads as false and does not index the array.
    return ValidKey(key) && S().held[static_cast<int>(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && S().down[static_cast<int>(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && S().up[static_cast<int>(key)];
}
// Mouse buttons count too, including a press of button 0 made by a touch.
bool Input::AnyKeyDown() {
    const State& s = S();
    return std::find(s.down.begin(), s.down.end(), true) != s.down.end() ||
           std::find(s.mouseDown.begin(), s.mouseDown.end(), true) != s.mouseDown.end();
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().mouseHeld[button];
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().mouseDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().mouseUp[button];
}
glm::vec2 Input::MousePosition() {
    return S().mousePosition;
}

int Input::TouchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int index) {
    const auto& touches = S().touches;
    // A bad index gives a default Touch, so a stale count does no harm.
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::Touches() {
    // This is the live list: its contents change at the next ApplyFrame, so copy what must last
    // longer.
    return S().touches;
}

bool Input::SimulateMouseWithTouches() {
    return S().simulateMouse;
}
void Input::SetSimulateMouseWithTouches(bool simulate) {
    S().simulateMouse = simulate;
}

void Input::SimulateKeyDown(KeyCode key) {
    if (ValidKey(key)) Queue({Event::Kind::KeyDown, static_cast<int>(key)});
}
void Input::SimulateKeyUp(KeyCode key) {
    if (ValidKey(key)) Queue({Event::Kind::KeyUp, static_cast<int>(key)});
}
void Input::SimulateKeyPress(KeyCode key) {
    // Both events share a channel, so the key stays held for one frame before its release is
    // applied.
    SimulateKeyDown(key);
    SimulateKeyUp(key);
}
void Input::SimulateMouseMove(glm::vec2 position) {
    Queue({Event::Kind::MouseMove, 0, position});
}
void Input::SimulateMouseDown(int button) {
    if (ValidButton(button)) Queue({Event::Kind::MouseDown, button});
}
void Input::SimulateMouseDown(glm::vec2 position, int button) {
    // The move is queued even when the button is out of range and its press is dropped.
    SimulateMouseMove(position);
    SimulateMouseDown(button);
}
void Input::SimulateMouseUp(int button) {
    if (ValidButton(button)) Queue({Event::Kind::MouseUp, button});
}
void Input::SimulateClick(glm::vec2 position, int button) {
    // The move and press can share a frame; the release needs a later one.
    SimulateMouseDown(position, button);
    SimulateMouseUp(button);
}
void Input::SimulateTouchBegin(int fingerId, glm::vec2 position) {
    Queue({Event::Kind::TouchBegin, fingerId, position});
}
void Input::SimulateTouchMove(int fingerId, glm::vec2 position) {
    Queue({Event::Kind::TouchMove, fingerId, position});
}
void Input::SimulateTouchEnd(int fingerId) {
    Queue({Event::Kind::TouchEnd, fingerId});
}
void Input::SimulateTouchCancel(int fingerId) {
    Queue({Event::Kind::TouchCancel, fingerId});
}

}  // namespace platform::engine
