/*
 * Covers the process-wide services around the frame loop: opening links, focus, pause and quit
 * events, identity and folders, the screen's safe area and the device clock. These are static, so
 * the tests inject values or callbacks through setters and read the effect back. Event order is
 * checked with components and listeners that write to one shared list, and resetting the frame
 * loop is shown to restore the defaults.
 */
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "tests/platform/engine/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

using enginetest::Events;
using enginetest::Recorder;
using platform::engine::Application;
using platform::engine::DeviceClock;
using platform::engine::DeviceTime;
using platform::engine::GameObject;
using platform::engine::Screen;

class ApplicationTest : public testsupport::FrameTest {
protected:
    Events events;
};

TEST_F(ApplicationTest, OpenUrlHandsOnlyWebLinksToTheOpener) {
    std::vector<std::string> opened;
    // The opener reports success each time, so a false result in the table comes from the check
    // made before the opener is called.
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Three rows are accepted and nine refused, and both checks after the loop rely on that split,
    // so a new row has to be reflected there. The rows show that the scheme is compared without
    // regard to case, that the host may not be empty and that a space or line break refuses the
    // link.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://works.example.com/book/42", true},
        {"HTTP://example.com", true},
        {"http://example.com?a=1&b=$(reboot)", true},  // only an argument to the opener, never a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--new-window", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://works.example.com/book/42", "HTTP://example.com",
                                                "http://example.com?a=1&b=$(reboot)"}));
    EXPECT_EQ(log.Count("OpenURL refused"), 9u);
}

TEST_F(ApplicationTest, FocusPauseAndQuitReachComponentsThenListeners) {
    GameObject::Create("A")->AddComponent<Recorder>(&events, "a");
    auto* off = GameObject::Create("Off")->AddComponent<Recorder>(&events, "off");
    off->SetEnabled(false);
    // The id is kept because this listener is removed half way; the other two stay to the end.
    const auto focusId = Application::AddFocusListener(
        [&](bool focus) { events.push_back(std::string("listener:Focus:") + (focus ? "true" : "false")); });
    Application::AddPauseListener(
        [&](bool paused) { events.push_back(std::string("listener:Pause:") + (paused ? "true" : "false")); });
    Application::AddQuitListener([&] { events.push_back("listener:Quit"); });
    // Discards anything recorded while the components were created and disabled, so the list
    // starts with the first focus change.
    events.clear();

    Application::SetFocus(false);
    Application::SetFocus(false);  // no change, no event
    Application::SetPause(true);
    // After this the return of focus is heard by the component alone, hence "a:Focus:true" with no
    // listener entry behind it.
    Application::RemoveListener(focusId);
    Application::SetFocus(true);
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit();
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(events, (Events{"a:Focus:false", "listener:Focus:false", "a:Pause:true", "listener:Pause:true",
                              "a:Focus:true", "a:Quit", "listener:Quit"}))
        << "disabled components hear nothing; quit is raised once";
}

TEST_F(ApplicationTest, IdentityAndFoldersAreInjectableAndResetWithTheLoop) {
    EXPECT_EQ(Application::ProductName(), "StarOrchard");
    EXPECT_FALSE(Application::Version().empty());
    EXPECT_EQ(Application::Platform(), platform::engine::RuntimePlatform::Other);
    Application::SetPlatform(platform::engine::RuntimePlatform::Android);
    Application::SetPersistentDataPath("/tmp/so-data");
    EXPECT_TRUE(Application::IsMobilePlatform());
    EXPECT_EQ(Application::PersistentDataPath(), "/tmp/so-data");
    EXPECT_NE(Application::StreamingAssetsPath().find("assets"), std::string::npos);

    Screen::SetSize(2000, 1000);
    EXPECT_EQ(Screen::SafeArea(), platform::engine::Rect(0, 0, 2000, 1000))
        << "the safe area follows the size";
    Screen::SetSafeArea({0, 50, 2000, 900});
    // The explicit area is kept as given and not fitted to the new size: it remains 2000 wide on a
    // screen now 1000 wide.
    Screen::SetSize(1000, 2000);
    EXPECT_EQ(Screen::SafeArea(), platform::engine::Rect(0, 50, 2000, 900)) << "until one is set";

    // Resetting the loop also resets the static state of Application and Screen, so values set by
    // one test do not have to be undone by hand.
    platform::engine::FrameLoop::Get().Reset();
    EXPECT_EQ(Application::Platform(), platform::engine::RuntimePlatform::Other);
    EXPECT_NE(Application::PersistentDataPath(), "/tmp/so-data");
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
}

TEST_F(ApplicationTest, DeviceClockShowsLocalTimeAndCanBeFixedAndMovedOn) {
    using std::chrono::hours;
    const DeviceTime late = DeviceTime::FromLocal(2024, 2, 29, 23, 30, 0, hours(8));
    EXPECT_EQ(std::chrono::system_clock::to_time_t(late.utc), 1709220600);  // 15:30 UTC
    DeviceClock::SetFixed(late);
    EXPECT_EQ(DeviceClock::Now(), late);
    // One hour after 23:30 on 29 February is 00:30 on 1 March, so the step crosses a leap day and
    // a month end. The local fields follow the stored offset of 8 hours, not the time zone of the
    // machine.
    DeviceClock::Advance(3600);
    const auto local = DeviceClock::Now().Local();
    EXPECT_EQ((std::vector<int>{local.year, local.month, local.day, local.hour, local.minute, local.second}),
              (std::vector<int>{2024, 3, 1, 0, 30, 0}));
    EXPECT_EQ(DeviceClock::Now().utcOffset, hours(8));

    // A negative offset puts the instant in the next year: 20:00 at -5 hours is 01:00 UTC on 1
    // January 2024. Local must still give the 31st.
    const auto west = DeviceTime::FromLocal(2023, 12, 31, 20, 0, 0, hours(-5)).Local();
    EXPECT_EQ(west.day, 31);
    EXPECT_EQ(west.hour, 20);
    DeviceClock::UseSystemClock();
    // The fixed clock stood at late plus one hour after Advance, so any other value shows that it
    // is no longer in use.
    EXPECT_NE(DeviceClock::Now().utc, late.utc + hours(1));
}

}  // namespace
