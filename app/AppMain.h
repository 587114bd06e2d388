#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/CameraChoice.h"

namespace zorp {

// How the binary runs: in real time (paced at 60 frames a second) for a number of frames, a span
// of seconds or until quit; with a fixed step, the frames or seconds run unpaced in frame time.
struct AppOptions {
    std::optional<int> frames;
    std::optional<double> seconds;
    std::optional<double> step;
    std::optional<std::string> dataDir;
    // Scripted input, each acted on once, in order: tap button `index` of the next popup of that
    // name once it has shown.
    struct PopupTap {
        std::string popup;
        int button = 0;
    };
    std::vector<PopupTap> tapPopups;
    // Presses of the back key at these seconds of frame time.
    std::vector<double> backKeyAt;
    // The desktop: no window at all, or a window of this size (in points), or full screen.
    bool headless = false;
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    CameraChoice camera;
    // The scene to go to instead of Home, once Home is reached after Start.
    std::optional<std::string> openScene;
};

// The app's start-up and main loop, shared by the binary and the end-to-end tests.
class AppMain {
  public:
    static constexpr const char* kProductName = "StarOrchard";
    static constexpr double kRealTimeStep = 1.0 / 60.0;
    static constexpr float kOpenSceneDelaySeconds = 1.0f;

    // Nothing (and the reason in `error`) when the arguments are not understood.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string Usage();

    // Everything before the first frame: the application's identity and data folder, the
    // localisation, the popup templates, the scenes, the project context, and the load of the
    // first scene (which happens in the first frame).
    static void Boot(const AppOptions& options);
    // Runs the frames the options ask for (or real time until the app quits), acting on the
    // scripted input on the way.
    static void Loop(const AppOptions& options);
    // Disposes the project context, saves the preferences and lets the workers finish.
    static void Shutdown();

    // The camera choice, Boot, Loop and Shutdown; the process's exit code.
    static int Run(const AppOptions& options);

    // With a window the pictures go to the user's pictures folder; without one (and in tests) they
    // stay under the data folder.
    static void ChooseGallery(bool window);

    // Registers every scene of the app with the engine.
    static void RegisterScenes();
};

}  // namespace zorp
