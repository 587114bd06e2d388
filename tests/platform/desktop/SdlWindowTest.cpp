/*
 * Drives the real window code through SDL's event queue and reads the effects from the engine's
 * Screen, Input and Application state and from the UI text field. The helpers build SDL events and
 * push them; nothing happens until a frame runs and the window takes them from the queue. SDL
 * counts y from the top and the engine from the bottom, so expected positions are flipped against
 * the height of 960. Some input pushed together is spread over several frames, which is why the
 * tests step frame by frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/desktop/SdlWindow.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using platform::desktop::SdlWindow;
using platform::engine::Application;
using platform::engine::Input;
using platform::engine::KeyCode;
using platform::engine::Screen;

// The real window code on SDL's dummy video driver: no display needed, events through SDL's queue.
class SdlWindowTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Must be set before the window opens, because SDL picks its video driver when its video
        // part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(SdlWindow::Open({}));
        Frames(1);
    }
    void TearDown() override {
        // The window closes while the driver variable and the base fixture are still in place, the
        // reverse of the order in SetUp().
        SdlWindow::Close();
        unsetenv("SDL_VIDEODRIVER");
        UiTest::TearDown();
    }
    // SDL copies the event into its queue, so callers may change and push the same object again.
    // The result is 1 only if the event was queued; 0 means that a filter dropped it.
    static void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union and motion and button events are laid out differently, so only the
        // member that matches the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.which = which;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.which = which;
        }
        Push(event);
    }
    static void Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        // The event carries the id of the open window, so this helper needs a window that has been
        // opened.
        event.window.windowID = SDL_GetWindowID(SdlWindow::Handle());
        Push(event);
    }
    static void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }
};

TEST_F(SdlWindowTest, TheScreenIsTheWindowInPortraitAndFollowsItsSize) {
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_EQ(Screen::Orientation(), platform::engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(log.Contains("Window: 540 x 960"));
    struct Case {
        int width;
        int height;
        platform::engine::ScreenOrientation orientation;
    };
    // The wide size gives landscape, and the 1 x 1 window shows that a square counts as portrait.
    const Case cases[] = {
        {960, 540, platform::engine::ScreenOrientation::LandscapeLeft},
        {1, 1, platform::engine::ScreenOrientation::Portrait},
        {720, 1280, platform::engine::ScreenOrientation::Portrait},
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(SdlWindow::Handle(), c.width, c.height);
        Frames(3);  // drawn and shown at the new size
        EXPECT_EQ(Screen::Width(), c.width);
        EXPECT_EQ(Screen::Height(), c.height);
        EXPECT_EQ(Screen::SafeArea().width, static_cast<float>(c.width));
        EXPECT_EQ(Screen::Orientation(), c.orientation) << c.width << " x " << c.height;
    }
    // One frame in SetUp() and three for each of the three sizes make ten.
    EXPECT_GT(SdlWindow::PresentedFrames(), 9);
}

TEST_F(SdlWindowTest, TheLeftButtonIsOneFingerInScreenPixelsFromTheBottom) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    // All of these moves are queued between the press and the release, so a window that spent a
    // frame on each would show the release some 50 frames late.
    for (int i = 0; i < 50; ++i) Mouse(SDL_MOUSEMOTION, 100 + i, 200 + i);  // one frame's many moves
    Mouse(SDL_MOUSEBUTTONUP, 300, 400);
    // If this press were taken as a mouse press, it would appear as another button press after the
    // release.
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);  // made from a finger: comes as the touch
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Press and release were queued together, yet the press gets a frame of its own at its own
    // position; the release follows in the next one. A click shorter than a frame is therefore
    // still seen.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 960 - 200));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the moves between do not hold the release back";
    EXPECT_EQ(Input::MousePosition(), glm::vec2(300, 960 - 400));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(SdlWindowTest, FingersAreTouchesAndTheFirstDrivesThePointer) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL's finger ids can be any number; the engine numbers the touches from 0 in order of
    // arrival, so this one becomes 0 and finger 42 becomes 1.
    finger.tfinger.fingerId = 987654321;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    finger.tfinger.fingerId = 42;
    finger.tfinger.x = 0.1f;
    Push(finger);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Finger positions are fractions of the window: 0.5 * 540 = 270, and (1 - 0.25) * 960 = 720
    // from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(270, 720));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    finger.type = SDL_FINGERUP;
    finger.tfinger.fingerId = 987654321;
    Push(finger);
    finger.tfinger.fingerId = 42;
    Push(finger);
    // Several frames give both touches time to end and be removed.
    Frames(3);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlWindowTest, EscapeIsTheBackKeyAndAHeldEraseKeyRepeats) {
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Key(SDL_KEYDOWN, SDLK_BACKSPACE);
    // A repeat of Backspace counts as another press, so holding the key goes on erasing. The A
    // below is marked as a repeat as well but must be ignored.
    Key(SDL_KEYDOWN, SDLK_BACKSPACE, true);
    Key(SDL_KEYDOWN, SDLK_a, true);  // other repeats are not new presses
    Frames(1);
    int presses = Input::GetKeyDown(KeyCode::Backspace) ? 1 : 0;
    // The two presses arrived together but can only be seen as separate presses in different
    // frames, so they are added up over five.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        presses += Input::GetKeyDown(KeyCode::Backspace) ? 1 : 0;
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    }
    EXPECT_EQ(presses, 2);
}

TEST_F(SdlWindowTest, TypedAndComposedTextReachTheFocusedField) {
    uitest::ui::Canvas* canvas = MakeCanvas();
    uitest::ui::Image* background = Make("Field", canvas->Transform(), {270, 480}, {400, 60});
    auto* field = background->GameObject()->AddComponent<platform::ui::InputField>();
    field->SetTextComponent(Make<platform::ui::Text>("Text", background->Transform(), {270, 480}, {380, 50}));
    Frames(1);
    // The field is centred at y 480, where the distances from top and bottom agree: 960 - 480 =
    // 480. The click therefore needs no flipping.
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    Mouse(SDL_MOUSEBUTTONUP, 270, 480);
    Frames(3);
    ASSERT_TRUE(field->IsFocused());

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "ni");
    Push(edit);
    Frames(1);
    EXPECT_EQ(platform::ui::Keyboard::Composition(), "ni");
    EXPECT_EQ(field->GetText(), "") << "a composition is not text yet";

    // Ten thousand characters, as SDL delivers them: one short text event after another.
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strcpy(typed.text.text, "你");
    // Text that is committed ends the composition, so "ni" must be gone afterwards without an
    // event that clears it.
    Push(typed);
    std::strcpy(typed.text.text, "abcdefghij");
    for (int i = 0; i < 1000; ++i) Push(typed);
    Frames(2);
    EXPECT_EQ(platform::ui::Keyboard::Composition(), "");
    // The size counts bytes: the Chinese character takes three in UTF-8, and 1000 events of ten
    // letters make 10000.
    EXPECT_EQ(field->GetText().size(), 3u + 10000u) << "every character arrives, none is lost";
    EXPECT_TRUE(field->GetText().starts_with("你abcdefghij"));
}

TEST_F(SdlWindowTest, FullScreenTakesTheWholeDisplay) {
    // SetUp() has already opened a normal window, which has to go before one with other options
    // can open; TearDown() closes the new one.
    SdlWindow::Close();
    platform::desktop::WindowOptions options;
    options.fullscreen = true;
    ASSERT_TRUE(SdlWindow::Open(options));
    Frames(2);
    SDL_DisplayMode mode;
    // The expected size is read from SDL, since it depends on the display and not on the window
    // options.
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
    EXPECT_EQ(Screen::Width(), mode.w);
    EXPECT_EQ(Screen::Height(), mode.h);
    EXPECT_TRUE(log.Contains("full screen"));
}

TEST_F(SdlWindowTest, FocusMinimiseAndCloseGoThroughTheApplication) {
    std::vector<std::string> seen;
    Application::AddFocusListener([&](bool focus) { seen.push_back(focus ? "focus" : "blur"); });
    Application::AddPauseListener([&](bool paused) { seen.push_back(paused ? "pause" : "resume"); });
    Application::AddQuitListener([&] { seen.push_back("quit"); });
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Frames(1);
    EXPECT_FALSE(Application::HasFocus());
    EXPECT_TRUE(Application::IsPaused());
    // Taken after the frame that handled the minimising, so that any increase from here on would
    // come from the time away.
    const int shown = SdlWindow::PresentedFrames();
    Frames(600, 0.5);  // five minutes away
    EXPECT_EQ(SdlWindow::PresentedFrames(), shown) << "nothing is shown while minimised";
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // A single frame handles both events and also shows a picture again.
    Frames(1);
    EXPECT_GT(SdlWindow::PresentedFrames(), shown);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frames(1);
    EXPECT_TRUE(Application::QuitRequested());
    // The listeners hear the changes in the order in which the events were pushed, even when two
    // of them arrive in one frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
    EXPECT_TRUE(log.Contains("Window: closed"));
}

}  // namespace
