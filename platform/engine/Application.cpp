/*
 * Keeps the app-wide settings, paths and focus, pause and quit state in one lazily built object
 * that every static method here reaches through S(). Setters store a value at once, while the two
 * folder paths are worked out on first read and then cached. SetFocus, SetPause and Quit share one
 * pattern: drop a repeat, store the new state, tell the World's components, then the listeners,
 * and save the preferences last. OpenURL checks the address before either the installed opener or
 * xdg-open gets it. A frame loop reset returns everything to its defaults.
 */
#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/engine/HandlerList.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawnp so that the browser
// inherits the app's environment.
extern char** environ;

namespace platform::engine {
namespace {

#ifndef STARORCHARD_VERSION
// Used only when the build defines no version of its own.
#define STARORCHARD_VERSION "1.0.0"
#endif

// An empty optional means "not set": the version then falls back to the build's, and the paths are
// computed on first use.
struct State {
    std::optional<std::string> version;
    std::string productName = "StarOrchard";
    RuntimePlatform platform = RuntimePlatform::Other;
    std::optional<std::string> persistentDataPath;
    std::optional<std::string> streamingAssetsPath;
    Application::UrlOpener opener;
    bool quitRequested = false;
    bool hasFocus = true;
    bool paused = false;
    bool runInBackground = true;
    ThreadPriority loadingPriority = ThreadPriority::BelowNormal;
    HandlerList<bool> focus;
    HandlerList<bool> pause;
    HandlerList<> quit;

    // Repeats the initialisers above by hand, so a new field or a changed default has to be
    // entered in both places, or it would survive a reset.
    void Clear() {
        version.reset();
        productName = "StarOrchard";
        platform = RuntimePlatform::Other;
        persistentDataPath.reset();
        streamingAssetsPath.reset();
        opener = nullptr;
        quitRequested = false;
        hasFocus = true;
        paused = false;
        runInBackground = true;
        loadingPriority = ThreadPriority::BelowNormal;
        focus.Clear();
        pause.Clear();
        quit.Clear();
    }
};

// The state is created once and never deleted, so it stays usable while other statics are being
// destroyed. The reset hook is registered in the same step and empties the object in place, which
// keeps references to it valid.
State& S() {
    static State* state = [] {
        auto* created = new State();
        FrameLoop::Get().OnReset([created] { created->Clear(); });
        return created;
    }();
    return *state;
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
// /data/StarOrchard; with neither variable it is a folder relative to the working directory. The
// name is fixed and does not follow SetProductName.
std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/StarOrchard";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/StarOrchard";
    return "StarOrchard-data";
}

std::string DefaultAssetsPath() {
    // The error_code overloads report a failed lookup through this variable instead of throwing,
    // so each failure just moves on to the next candidate.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = program.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, error)) return beside.string();
    }
    // A program of the build that is not the app itself (a test, a benchmark) reads the app's.
    if (std::filesystem::is_directory(STARORCHARD_PACKAGED_ASSETS_DIR "/settings", error))
        return STARORCHARD_PACKAGED_ASSETS_DIR;
    return std::string(STARORCHARD_SOURCE_DIR) + "/assets";
}

// Starts xdg-open with the address as its one argument: no shell sees it.
bool SpawnBrowser(const std::string& url) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes mutable strings and a null-terminated array, hence the local copies.
    char* argv[] = {program.data(), argument.data(), nullptr};
    const int result = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // The spawn call returns its error number directly rather than through errno.
    if (result != 0) {
        Log::Error(std::string("OpenURL: the browser could not be started: ") + std::strerror(result));
        return false;
    }
    // Waits for the child off the calling thread so that it does not linger as a zombie. The pid
    // is captured by value because the thread outlives this call. The exit status is dropped: true
    // only means that the process was started.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

// Only the text is lowered, so the prefix must be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string Application::Version() {
    return S().version.value_or(STARORCHARD_VERSION);
}
void Application::SetVersion(std::string version) {
    S().version = std::move(version);
}
std::string Application::ProductName() {
    return S().productName;
}
void Application::SetProductName(std::string name) {
    S().productName = std::move(name);
}
RuntimePlatform Application::Platform() {
    return S().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    S().platform = platform;
}
bool Application::IsMobilePlatform() {
    // Tests against Other, so a platform added to the enum counts as mobile unless this line
    // changes.
    return S().platform != RuntimePlatform::Other;
}

std::string Application::PersistentDataPath() {
    State& s = S();
    // The answer is kept after the first read, so later changes to the environment have no effect
    // until a reset.
    if (!s.persistentDataPath) s.persistentDataPath = DefaultDataPath();
    return *s.persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    S().persistentDataPath = std::move(path);
}

std::string Application::StreamingAssetsPath() {
    State& s = S();
    if (!s.streamingAssetsPath) s.streamingAssetsPath = DefaultAssetsPath();
    return *s.streamingAssetsPath;
}
void Application::SetStreamingAssetsPath(std::string path) {
    S().streamingAssetsPath = std::move(path);
}

bool Application::IsWebUrl(const std::string& url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    // Read as unsigned, since a signed char would turn bytes from 0x80 up into negative values and
    // refuse them as controls.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;  // spaces and controls must come encoded
    }
    const std::size_t hostEnd = url.find_first_of("/?#", rest);
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > rest;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsWebUrl(url)) {
        Log::Error("OpenURL refused an address that is not an http or https link");
        return false;
    }
    // Works on a copy, so an opener that calls SetUrlOpener does not destroy itself while it runs.
    const UrlOpener opener = S().opener;
    return opener ? opener(url) : SpawnBrowser(url);
}

void Application::SetUrlOpener(UrlOpener opener) {
    S().opener = std::move(opener);
}

void Application::Quit() {
    State& s = S();
    if (s.quitRequested) return;
    // Set before anyone is told, so a handler that calls Quit again returns at once and one that
    // asks QuitRequested sees true. Saving comes last to include what the handlers changed.
    s.quitRequested = true;
    World::Get().BroadcastQuit();
    s.quit.Invoke("Application quit");
    Preferences::Save();
}

bool Application::QuitRequested() {
    return S().quitRequested;
}

bool Application::HasFocus() {
    return S().hasFocus;
}
bool Application::IsPaused() {
    return S().paused;
}

void Application::SetFocus(bool hasFocus) {
    State& s = S();
    if (s.hasFocus == hasFocus) return;
    // Stored before the broadcast, so handlers that read HasFocus see the new value.
    s.hasFocus = hasFocus;
    World::Get().BroadcastFocus(hasFocus);
    s.focus.Invoke("Application focus", hasFocus);
    // The app may be killed without warning once in the background.
    if (!hasFocus) Preferences::Save();
}

void Application::SetPause(bool paused) {
    State& s = S();
    if (s.paused == paused) return;
    s.paused = paused;
    World::Get().BroadcastPause(paused);
    s.pause.Invoke("Application pause", paused);
    if (paused) Preferences::Save();
}

HookId Application::AddFocusListener(std::function<void(bool)> listener) {
    return S().focus.Add(std::move(listener));
}
HookId Application::AddPauseListener(std::function<void(bool)> listener) {
    return S().pause.Add(std::move(listener));
}
HookId Application::AddQuitListener(std::function<void()> listener) {
    return S().quit.Add(std::move(listener));
}

// Tries the lists in turn and stops at the first that reports a removal, so the caller need not
// say which event the id belongs to.
void Application::RemoveListener(HookId id) {
    State& s = S();
    if (s.focus.Remove(id) || s.pause.Remove(id)) return;
    s.quit.Remove(id);
}

bool Application::RunInBackground() {
    return S().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    S().runInBackground = run;
}
ThreadPriority Application::BackgroundLoadingPriority() {
    return S().loadingPriority;
}
void Application::SetBackgroundLoadingPriority(ThreadPriority priority) {
    S().loadingPriority = priority;
}

}  // namespace platform::engine
