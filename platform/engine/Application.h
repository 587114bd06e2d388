#pragma once

#include <functional>
#include <string>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {

enum class RuntimePlatform { Android, IPhone, Other };
enum class ThreadPriority { Low, BelowNormal, Normal, High };

// The app as the system sees it: identity, folders, the browser, quitting, focus and pause.
// Every value is settable, so tests and back ends can stand in for a phone.
class Application {
public:
    static std::string Version();  // the build's version unless set
    static void SetVersion(std::string version);
    static std::string ProductName();  // "StarOrchard" unless set
    static void SetProductName(std::string name);
    static RuntimePlatform Platform();  // Other unless set
    static void SetPlatform(RuntimePlatform platform);
    static bool IsMobilePlatform();

    // The per-user data folder: $XDG_DATA_HOME/StarOrchard, else ~/.local/share/StarOrchard.
    // It is not created here; whoever writes into it makes the folders it needs.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The packaged assets: "assets" next to the program if there is one, else the source tree's.
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // Hands an http or https address to the opener (by default xdg-open, started without a
    // shell). Anything else is refused with an error line. True when the opener took it.
    static bool OpenURL(const std::string& url);
    using UrlOpener = std::function<bool(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);  // empty: the default again
    static bool IsWebUrl(const std::string& url);

    // Raises the quit event once (components' OnApplicationQuit, then the quit listeners), saves
    // the preferences and sets the flag the main loop reads.
    static void Quit();
    static bool QuitRequested();

    static bool HasFocus();
    static bool IsPaused();
    // Tell the app of a change (from the back end or a test): components' OnApplicationFocus or
    // OnApplicationPause run first, then the listeners. Repeating the current value does nothing.
    static void SetFocus(bool hasFocus);
    static void SetPause(bool paused);

    static HookId AddFocusListener(std::function<void(bool hasFocus)> listener);
    static HookId AddPauseListener(std::function<void(bool paused)> listener);
    static HookId AddQuitListener(std::function<void()> listener);
    static void RemoveListener(HookId id);

    static bool RunInBackground();
    static void SetRunInBackground(bool run);
    static ThreadPriority BackgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);
};

}  // namespace platform::engine
