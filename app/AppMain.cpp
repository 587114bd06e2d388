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

#include "app/core/ProjectInstaller.h"
#include "app/core/ProjectSettingsInstaller.h"
#include "app/helpers/popups/PopupTemplates.h"
#include "app/scenes/home/HomeSceneData.h"
#include "app/scenes/loading/LoadingSceneData.h"
#include "app/scenes/locked/LockedSceneData.h"
#include "app/scenes/splash/SplashSceneData.h"
#include "app/scenes/start/StartSceneData.h"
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
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/testing/UiTester.h"

namespace zorp {

using platform::engine::Application;
using platform::engine::Log;

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void OnStopSignal(int) {
    stopRequested = true;
}

bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Acts on the scripted input once per frame, before the frame runs.
class ScriptedInput {
  public:
    explicit ScriptedInput(const AppOptions& options)
        : taps_(options.tapPopups.begin(), options.tapPopups.end()),
          backKeys_(options.backKeyAt.begin(), options.backKeyAt.end()) {}

    void BeforeFrame() {
        while (!backKeys_.empty() && platform::engine::Time::Scaled() >= backKeys_.front() - 1e-9) {
            backKeys_.pop_front();
            Log::Info("Input: back key");
            platform::engine::Input::SimulateKeyPress(platform::engine::KeyCode::Escape);
        }
        if (taps_.empty()) return;
        const AppOptions::PopupTap& tap = taps_.front();
        for (platform::ui::UIPopup* popup : platform::engine::FindObjectsOfType<platform::ui::UIPopup>()) {
            if (popup->PopupName() != tap.popup || !popup->IsVisible() || popup == tapped_.Get()) continue;
            const auto& buttons = popup->Buttons();
            if (tap.button < 0 || tap.button >= static_cast<int>(buttons.size()) || !buttons[tap.button]) {
                Log::Warning("Input: popup '" + tap.popup + "' has no button " + std::to_string(tap.button));
                taps_.pop_front();
                return;
            }
            Log::Info("Input: tap button " + std::to_string(tap.button) + " of popup '" + tap.popup + "'");
            platform::engine::Input::SimulateClick(
                platform::ui::testing::UiTester::ScreenCenterOf(*buttons[tap.button]));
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

std::string AppMain::Usage() {
    return "usage: starorchard [--frames N | --seconds S] [--step DT] [--data-dir DIR]\n"
           "                   [--tap-popup NAME[:BUTTON]]... [--back-key-at S]...\n"
           "  --frames N        run N frames, then quit\n"
           "  --seconds S       run S seconds of frame time, then quit\n"
           "  --step DT         fixed frame step in seconds (default: real time at 60 frames a second)\n"
           "  --data-dir DIR    the app's data folder (preferences, pictures, recordings)\n"
           "  --tap-popup NAME  tap a button (the first unless :BUTTON) of the next popup of that name\n"
           "                    once it has shown, as a user would; repeat for later popups\n"
           "  --back-key-at S   press the back key at S seconds of frame time\n";
}

std::optional<AppOptions> AppMain::Parse(const std::vector<std::string>& arguments, std::string& error) {
    AppOptions options;
    error.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help" || flag == "-h") return std::nullopt;
        if (i + 1 >= arguments.size()) {
            error = flag.starts_with("--") ? "missing value after " + flag : "unknown argument " + flag;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        int number = 0;
        double seconds = 0.0;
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
        } else {
            error =
                flag.starts_with("--") ? "bad value for " + flag + ": " + value : "unknown argument " + flag;
            return std::nullopt;
        }
    }
    if (options.frames && options.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    if (options.seconds) {
        // The span becomes a frame count: it has to fit the counter --frames takes too.
        const double frames = std::ceil(*options.seconds / options.step.value_or(kRealTimeStep) - 1e-9);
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

void AppMain::RegisterScenes() {
    Scene::Splash::SplashSceneData::Register();
    Scene::Start::StartSceneData::Register();
    Scene::Loading::LoadingSceneData::Register();
    Scene::Home::HomeSceneData::Register();
    Scene::Locked::LockedSceneData::Register();
}

void AppMain::Boot(const AppOptions& options) {
    Application::SetProductName(kProductName);
    if (options.dataDir) Application::SetPersistentDataPath(*options.dataDir);
    platform::l10n::LocalizationManager::Initialize();
    Project::Helper::PopupTemplates::RegisterAll();
    RegisterScenes();
    // One line per scene, so that a run's log tells where the app went.
    platform::engine::SceneManager::AddSceneLoadedListener(
        [](platform::engine::Scene& scene, platform::engine::LoadSceneMode) {
            Log::Info("Scene loaded: " + scene.Name());
        });

    auto settings = std::make_unique<Project::ProjectSettingsInstaller>();
    settings->projectSettings.debugConsoleTemplate = platform::services::DebugConsole::MakeTemplate();
    platform::di::ProjectContext& project = platform::di::ProjectContext::Get();
    project.AddInstaller(std::move(settings));
    project.AddInstaller(std::make_unique<Project::ProjectInstaller>());
    project.Build();

    platform::engine::SceneManager::LoadScene(Scene::Splash::SplashSceneData::kSceneName);
}

void AppMain::Loop(const AppOptions& options) {
    auto& loop = platform::engine::FrameLoop::Get();
    ScriptedInput input(options);
    const double step = options.step.value_or(kRealTimeStep);
    std::optional<long long> frames;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<long long>(std::ceil(*options.seconds / step - 1e-9));

    const auto stop = [] {
        if (stopRequested && !Application::QuitRequested()) Application::Quit();
        return Application::QuitRequested();
    };
    if (frames) {
        for (long long i = 0; i < *frames && !stop(); ++i) {
            input.BeforeFrame();
            loop.Step(step);
        }
        // The run ends as if the user had quit.
        if (!Application::QuitRequested()) Application::Quit();
        return;
    }
    // Real time: frames paced at the step; without a fixed step each frame gets the time that passed.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    auto last = Clock::now();
    auto next = last + period;
    while (!stop()) {
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        next += period;
        if (next < now) next = now + period;  // fell behind: do not try to catch up
        input.BeforeFrame();
        loop.Step(options.step ? step : elapsed);
    }
}

void AppMain::Shutdown() {
    platform::di::ProjectContext::Get().Dispose();
    platform::engine::Preferences::Save();
    platform::async::ThreadPool::Get().WaitIdle();
}

int AppMain::Run(const AppOptions& options) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    try {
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
