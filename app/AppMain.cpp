/*
 * Turns the command line into options and runs the application with them, from start-up to a
 * process exit code. Parse yields the AppOptions that Run hands first to Boot, which sets up the
 * services and asks for the first scene, and then to Loop, which steps the frame loop until a
 * frame or time limit, a quit request or a stop signal. Shutdown follows a start-up that threw as
 * well as a loop that ended. The signal handler and the loop share one atomic flag, and Boot's
 * listeners pass state to later callbacks through shared heap values.
 */
#include "app/AppMain.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/core/ChangeSceneSignal.h"
#include "app/core/GlobalData.h"
#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/cloud/CloudSceneData.h"
#include "app/scenes/game/GameSceneData.h"
#include "app/scenes/home/HomeSceneData.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "app/scenes/locked/LockedSceneData.h"
#include "app/scenes/read/StorySceneData.h"
#include "app/scenes/record/RecordSceneData.h"
#include "app/scenes/show/ShowSceneData.h"
#include "app/scenes/splash/SplashSceneData.h"
#include "app/scenes/start/StartSceneData.h"
#include "platform/ar/CameraDevice.h"
#include "platform/async/ThreadPool.h"
#include "platform/di/ProjectContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/services/DebugConsole.h"
#include "platform/services/Gallery.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/testing/UiTester.h"

namespace zorp {

using platform::engine::Application;
using platform::engine::Log;

namespace {

// Lives at namespace scope because a signal handler receives no context. Once true it stays true,
// so a later Loop in the same process would end before its first frame.
std::atomic<bool> stopRequested{false};

// A signal can interrupt any code, even an allocation that holds the heap's lock, so the handler
// only stores a flag. Loop turns it into Application::Quit between frames.
extern "C" void OnStopSignal(int) {
    stopRequested = true;
}

// Hands the heap's free pages back to the system (glibc keeps them, in every worker thread's own
// arena, at the highest mark each has reached).
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // The 0 is the slack to leave at the top of the main heap, so as much as possible goes back.
    malloc_trim(0);
#endif
}

// Pictures, frames and textures of a megabyte or more get pages of their own, given back when they
// are freed. By default glibc raises this limit to the largest block freed so far, after which
// such blocks fill the arenas, and over a long session the resident size creeps up with them. It
// raises the trim threshold along with it, so that is set back to glibc's default too.
void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
    // 1 << 20 is 1,048,576 bytes, so a 960x720 picture with three bytes a pixel (2,073,600) gets
    // its own mapping. Setting the value explicitly also switches off glibc's own adjustment of
    // it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
}

// The whole text has to be the number: "12a" stops at the "a" and fails, as do "", "+5" and a
// value too large for int. After "12a" `out` already holds 12, so callers must not use it when the
// result is false.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

bool ParseDouble(const std::string& text, double& out) {
    // For an empty text strtod stops where it began, which is also the end, so the check below
    // would accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", and gives infinity for "1e999"; isfinite turns all of
    // these away.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// "WxH" with sides from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    // "540x960" splits at index 3 into "540" and "960"; in "1x2x3" the second part is "2x3", which
    // ParseInt refuses. The sides go into locals first, so `width` and `height` keep their old
    // values on failure.
    const auto x = text.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

// Acts on the scripted input once per frame, before the frame runs.
class ScriptedInput {
  public:
    explicit ScriptedInput(const AppOptions& options)
        : taps_(options.tapPopups.begin(), options.tapPopups.end()),
          backKeys_(options.backKeyAt.begin(), options.backKeyAt.end()) {}

    // Sends all the back keys that are due but at most one tap a frame, and looks only at the
    // first pending tap: later ones wait, even if their popup is already visible.
    void BeforeFrame() {
        // Frame time summed from fractional steps can land a hair under the wanted second, and the
        // 1e-9 keeps the key from coming a frame late. Only the front is compared, so with times 5
        // and 2 given in that order both keys come at 5.
        while (!backKeys_.empty() && platform::engine::Time::Scaled() >= backKeys_.front() - 1e-9) {
            backKeys_.pop_front();
            Log::Info("Input: back key");
            platform::engine::Input::SimulateKeyPress(platform::engine::KeyCode::Escape);
        }
        if (taps_.empty()) return;
        const AppOptions::PopupTap& tap = taps_.front();
        for (platform::ui::UIPopup* popup : platform::engine::FindObjectsOfType<platform::ui::UIPopup>()) {
            // The popup tapped last may still be visible in the following frames; skipping it
            // saves the next tap of the same name for another popup.
            if (popup->PopupName() != tap.popup || !popup->IsVisible() || popup == tapped_.Get()) continue;
            const auto& buttons = popup->Buttons();
            // A button that does not exist, such as 3 on a popup with two, uses up its tap.
            // Otherwise the warning would repeat in every frame and the taps behind it would never
            // get their turn.
            if (tap.button < 0 || tap.button >= static_cast<int>(buttons.size()) || !buttons[tap.button]) {
                Log::Warning("Input: popup '" + tap.popup + "' has no button " + std::to_string(tap.button));
                taps_.pop_front();
                return;
            }
            Log::Info("Input: tap button " + std::to_string(tap.button) + " of popup '" + tap.popup + "'");
            platform::engine::Input::SimulateClick(
                platform::ui::testing::UiTester::ScreenCenterOf(*buttons[tap.button]));
            // `tap` refers into the deque, so the pop has to come after its last use.
            tapped_ = popup;
            taps_.pop_front();
            return;
        }
    }

  private:
    std::deque<AppOptions::PopupTap> taps_;
    std::deque<double> backKeys_;
    platform::engine::Handle<platform::ui::UIPopup> tapped_;
};

}  // namespace

// The defaults quoted here are plain text: 540x960 repeats AppOptions and 60 frames a second
// repeats kRealTimeStep, so a change there needs one here too.
std::string AppMain::Usage() {
    return "usage: starorchard [--frames N | --seconds S] [--step DT] [--data-dir DIR]\n"
           "                   [--tap-popup NAME[:BUTTON]]... [--back-key-at S]...\n"
           "                   [--headless | --window WxH | --fullscreen] [--camera SOURCE]\n"
           "                   [--open-scene NAME]\n"
           "  --frames N        run N frames, then quit\n"
           "  --seconds S       run S seconds (of real time; of frame time with --step), then quit\n"
           "  --step DT         fixed frame step in seconds, frames unpaced when --frames or --seconds\n"
           "                    ends the run (default: real time at 60 frames a second)\n"
           "  --data-dir DIR    the app's data folder (preferences, pictures, recordings)\n"
           "  --tap-popup NAME  tap a button (the first unless :BUTTON) of the next popup of that name\n"
           "                    once it has shown, as a user would; repeat for later popups\n"
           "  --back-key-at S   press the back key at S seconds of frame time\n"
           "  --headless        no window, sound or microphone (the default without a display)\n"
           "  --window WxH      the window's size (default 540x960); it can be resized\n"
           "  --fullscreen      full screen instead of a window\n"
           "  --camera SOURCE   the AR camera: webcam[:N], video:FILE, images:DIR or demo\n"
           "                    (default: the webcam if one opens, else demo)\n"
           "  --open-scene NAME go on to that scene (for example Show) once Home is reached\n";
}

// Nothing with an empty `error` means that help was asked for; nothing with a text means a bad
// argument. A repeated flag overrides the earlier one, except that taps and back keys add up.
std::optional<AppOptions> AppMain::Parse(const std::vector<std::string>& arguments, std::string& error) {
    AppOptions options;
    error.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help" || flag == "-h") return std::nullopt;
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--fullscreen") {
            options.fullscreen = true;
            continue;
        }
        // The flags that stand alone were handled above, so from here on an argument needs a value
        // after it.
        if (i + 1 >= arguments.size()) {
            error = flag.starts_with("--") ? "missing value after " + flag : "unknown argument " + flag;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        int number = 0;
        double seconds = 0.0;
        // Each condition tests the flag and its value together, so a known flag with a bad value,
        // such as "--step 2", falls through to the last branch and is reported there.
        if (flag == "--frames" && ParseInt(value, number) && number >= 0) {
            options.frames = number;
        } else if (flag == "--seconds" && ParseDouble(value, seconds) && seconds >= 0.0) {
            options.seconds = seconds;
        } else if (flag == "--step" && ParseDouble(value, seconds) && seconds > 0.0 && seconds <= 1.0) {
            options.step = seconds;
        } else if (flag == "--data-dir" && !value.empty()) {
            options.dataDir = value;
        } else if (flag == "--tap-popup" && !value.empty()) {
            AppOptions::PopupTap tap{value, 0};
            // The last colon splits, so "Menu:2" means button 2 of "Menu" and "A:B:1" means button
            // 1 of "A:B". Without a colon the whole value is the name and the button stays 0.
            if (const auto colon = value.rfind(':'); colon != std::string::npos) {
                tap.popup = value.substr(0, colon);
                if (tap.popup.empty() || !ParseInt(value.substr(colon + 1), tap.button) || tap.button < 0) {
                    error = "bad value for --tap-popup: " + value;
                    return std::nullopt;
                }
            }
            options.tapPopups.push_back(tap);
        } else if (flag == "--back-key-at" && ParseDouble(value, seconds) && seconds >= 0.0) {
            options.backKeyAt.push_back(seconds);
        } else if (flag == "--window" && ParseSize(value, options.windowWidth, options.windowHeight)) {
            // ParseSize stored it.
        } else if (flag == "--camera") {
            // CameraChoice::Parse has written its own reason into `error`, so it is passed on
            // unchanged.
            const std::optional<CameraChoice> camera = CameraChoice::Parse(value, error);
            if (!camera) return std::nullopt;
            options.camera = *camera;
        } else if (flag == "--open-scene" && GlobalData::ParseSceneName(value)) {
            options.openScene = value;
        } else {
            error =
                flag.starts_with("--") ? "bad value for " + flag + ": " + value : "unknown argument " + flag;
            return std::nullopt;
        }
    }
    // This tests whether the options were given, not their values, so "--frames 0 --seconds 5" is
    // refused too.
    if (options.frames && options.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    if (options.seconds) {
        // The span becomes a frame count: it has to fit the counter --frames takes too.
        const double frames = std::ceil(*options.seconds / options.step.value_or(kRealTimeStep) - 1e-9);
        // The 1e-9 above makes a quotient of 7.000000000000001 count as 7 frames, not 8. Two
        // seconds at the default step come to 120. A huge span over a tiny step can divide to
        // infinity, which fails this comparison as well.
        if (!(frames <= static_cast<double>(std::numeric_limits<int>::max()))) {
            std::ostringstream text;
            text << "--seconds " << *options.seconds << " at a step of "
                 << options.step.value_or(kRealTimeStep) << " s is more than "
                 << std::numeric_limits<int>::max() << " frames";
            error = text.str();
            return std::nullopt;
        }
    }
    return options;
}

// Boot calls this before it asks for Splash. A new scene needs its own line here.
void AppMain::RegisterScenes() {
    Scene::Splash::SplashSceneData::Register();
    Scene::Start::StartSceneData::Register();
    Scene::Loading::LoadingSceneData::Register();
    Scene::Home::HomeSceneData::Register();
    Scene::Locked::LockedSceneData::Register();
    Scene::Record::RecordSceneData::Register();
    Scene::Read::StorySceneData::Register();
    Scene::Cloud::CloudSceneData::Register();
    Scene::Game::GameSceneData::Register();
    Scene::Show::ShowSceneData::Register();
}

// The product name and data folder are set first, so that everything set up below already sees
// them. The call only requests the first scene; Loop has to run the frames.
void AppMain::Boot(const AppOptions& options) {
    KeepLargeBlocksApart();
    Application::SetProductName(kProductName);
    if (options.dataDir) Application::SetPersistentDataPath(*options.dataDir);
    platform::l10n::LocalizationManager::Initialize();
    Project::Helper::PopupTemplates::RegisterAll();
    RegisterScenes();
    // One line per scene, so that a run's log tells where the app went. A scene change frees the
    // last scene's pictures, meshes and buffers at the end of its frame; then the free memory goes
    // back to the system, so a long session does not keep the peak of every scene it went through.
    auto sceneChanged = std::make_shared<bool>(false);
    // This listener and the frame callback below outlive Boot, so each holds its own copy of the
    // shared pointer; a reference to a local would dangle.
    platform::engine::SceneManager::AddSceneLoadedListener(
        [sceneChanged](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
            Log::Info("Scene loaded: " + scene.Name());
            *sceneChanged = true;
        });
    platform::engine::FrameLoop::Get().Add(
        platform::engine::Phase::DeferredDestroy,
        [sceneChanged] {
            // The exchange reads and clears the flag in one go, so the heap is trimmed once after
            // a scene change and not in every frame. Two loads in one frame still cost a single
            // trim.
            if (std::exchange(*sceneChanged, false)) ReleaseFreedMemory();
        },
        1000);

    auto settings = std::make_unique<Project::ProjectSettingsInstaller>();
    // Has to be set before the installer is moved into the project context, since `settings` is
    // null after that.
    settings->projectSettings.debugConsoleTemplate = platform::services::DebugConsole::MakeTemplate();
    platform::di::ProjectContext& project = platform::di::ProjectContext::Get();
    project.AddInstaller(std::move(settings));
    project.AddInstaller(std::make_unique<Project::ProjectInstaller>());
    project.Build();

    if (options.openScene) {
        // Once, when Home is first reached, the app goes on to the named scene as a user would.
        auto pending = std::make_shared<std::string>(*options.openScene);
        platform::engine::SceneManager::AddSceneLoadedListener(
            [pending](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
                // The listener stays registered, and the emptied string marks its work as done.
                // Without that test every return to Home would lead on to the named scene again.
                if (pending->empty() || scene.Name() != Scene::Home::HomeSceneData::kSceneName) return;
                // The name is taken out before the delayed call is made, so a second load of Home
                // within the delay does not schedule another change. The call captures its own
                // copy because it runs after this listener has returned.
                const std::string next = std::exchange(*pending, {});
                // After the transition into Home has finished, as a user's tap would come.
                platform::tween::Tweens::DelayedCall(
                    kOpenSceneDelaySeconds,
                    [next] {
                        Log::Info("Opening scene " + next);
                        platform::di::ProjectContext::Get()
                            .GetContainer()
                            .Resolve<platform::di::SignalBus>()
                            .Fire(Project::Signal::ChangeSceneSignal{next});
                    },
                    platform::tween::UpdateType::Real);
            });
    }

    // Requested last, so that the listeners above also hear of the first scene.
    platform::engine::SceneManager::LoadScene(Scene::Splash::SplashSceneData::kSceneName);
}

// Takes one of two paths: a fixed number of unpaced frames, or frames paced by the wall clock.
// Both check for a stop before a frame and finish through `end`.
void AppMain::Loop(const AppOptions& options) {
    auto& loop = platform::engine::FrameLoop::Get();
    ScriptedInput input(options);
    const auto stop = [] {
        // The signal becomes an ordinary quit request here. The second test keeps Quit from being
        // called again once a quit is under way.
        if (stopRequested && !Application::QuitRequested()) Application::Quit();
        return Application::QuitRequested();
    };
    // The run ends as if the user had quit.
    const auto end = [] {
        if (!Application::QuitRequested()) Application::Quit();
    };
    // A step without a limit does not count: "--step 0.02" alone goes to the paced loop below,
    // with 0.02 s as its period.
    if (options.step && (options.frames || options.seconds)) {
        // Fixed frames in frame time, as fast as they run.
        const double step = *options.step;
        // Rounds as Parse does, whose limit check keeps the cast in range. Two seconds at a step
        // of 0.3 give 6.67, so 7 frames run.
        const long long frames = options.frames
                                     ? *options.frames
                                     : static_cast<long long>(std::ceil(*options.seconds / step - 1e-9));
        for (long long i = 0; i < frames && !stop(); ++i) {
            input.BeforeFrame();
            loop.Step(step);
        }
        end();
        return;
    }
    // Real time: frames paced at the step (60 a second by default); without a fixed step each frame
    // gets the wall-clock time that passed.
    using Clock = std::chrono::steady_clock;
    const double step = options.step.value_or(kRealTimeStep);
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    const auto start = Clock::now();
    auto last = start;
    // The first frame waits a full period, so its elapsed time is about one period and not close
    // to zero.
    auto next = last + period;
    for (long long frame = 0; !stop(); ++frame) {
        if (options.frames && frame >= *options.frames) break;
        // Only reached with `seconds` when no step was given, so the span is measured on the clock
        // and the number of frames depends on how fast they run.
        if (options.seconds &&
            std::chrono::duration<double>(Clock::now() - start).count() >= *options.seconds)
            break;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        next += period;
        // With a period of 16.7 ms, a frame due at 100 ms that starts at 150 moves `next` to
        // 116.7, which is past, so it becomes 166.7. Left alone, the deadlines at 116.7 and 133.3
        // would pass without any sleep and the frames would come in a burst.
        if (next < now) next = now + period;  // fell behind: do not try to catch up
        input.BeforeFrame();
        // With a fixed step a late frame still advances by that step, so frame time then falls
        // behind the clock.
        loop.Step(options.step ? step : elapsed);
    }
    end();
}

// The order matters: preferences set while the project is disposed are still saved, and work
// queued by either step is still waited for. Run also calls this after a failed Boot, so the steps
// have to cope with a half-finished start.
void AppMain::Shutdown() {
    platform::di::ProjectContext::Get().Dispose();
    platform::engine::Preferences::Save();
    platform::async::ThreadPool::Get().WaitIdle();
}

void AppMain::ChooseGallery(bool window) {
    using platform::services::Gallery;
    if (!window) {
        Gallery::SetBackend(nullptr);
        return;
    }
    auto desktop = std::make_shared<platform::services::DesktopGalleryBackend>();
    // The folder is logged before the move below, which leaves `desktop` null.
    Log::Info("Gallery: pictures are saved under " + desktop->Root().string());
    Gallery::SetBackend(std::move(desktop));
}

int AppMain::Run(const AppOptions& options) {
    // Installed before start-up, so a Ctrl+C during Boot is remembered and ends the run at Loop's
    // first check.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    try {
        // The source is chosen before Boot and inside the try, so an exception while it is made
        // also ends with exit code 1.
        platform::ar::CameraDevice::SetFrameSource(CameraChoice::MakeSource(options.camera));
        Boot(options);
    } catch (...) {
        Log::Error("Start-up failed: " + platform::engine::DescribeException(std::current_exception()));
        Shutdown();
        return 1;
    }
    Loop(options);
    Shutdown();
    return 0;
}

}  // namespace zorp
