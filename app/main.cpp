/*
 * Turns the command line into options, opens a window unless headless, runs the app and returns
 * its result. Refused arguments end the program before a window opens.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "platform/desktop/Desktop.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = zorp::AppMain::Parse(arguments, error);
    if (!options) {
        if (!error.empty()) std::cerr << error << "\n";
        std::cerr << zorp::AppMain::Usage();
        // Without options, an empty error means exit code 0 and a message means 2.
        return error.empty() ? 0 : 2;
    }
    bool desktop = false;
    if (options->headless) {
        platform::engine::Log::Info("Headless: no window, sound or microphone");
    } else {
        platform::desktop::WindowOptions window;
        window.width = options->windowWidth;
        window.height = options->windowHeight;
        window.fullscreen = options->fullscreen;
        window.title = zorp::AppMain::kProductName;
        // If `Open` returns false the app still runs, and `Close` is skipped.
        desktop = platform::desktop::Desktop::Open(window);
    }
    zorp::AppMain::ChooseGallery(desktop);
    const int code = zorp::AppMain::Run(*options);
    if (desktop) platform::desktop::Desktop::Close();
    return code;
}
