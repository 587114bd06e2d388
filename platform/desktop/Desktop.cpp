/*
 * Starts the window, sound and microphone in that order, and does nothing more when the window
 * fails.
 */
#include "platform/desktop/Desktop.h"

#include <SDL.h>

#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlMicrophone.h"

namespace platform::desktop {

bool Desktop::Open(const WindowOptions& options) {
    if (!SdlWindow::Open(options)) return false;
    SdlAudio::Open();
    SdlMicrophone::Install();
    return true;
}

// SDL_Quit comes last because the three calls before it still use SDL.
void Desktop::Close() {
    SdlMicrophone::Uninstall();
    SdlAudio::Close();
    SdlWindow::Close();
    SDL_Quit();
}

}  // namespace platform::desktop
