#pragma once

#include "platform/desktop/SdlWindow.h"

namespace platform::desktop {

// Every desktop back end at once: the window with its input, the sound output and the
// microphone. Without a display nothing opens and the app runs headless, as the log says.
class Desktop {
  public:
    // True when the window opened (sound and microphone then open too, each silent or absent
    // with a line of its own when the system has none).
    static bool Open(const WindowOptions& options);
    static void Close();
};

}  // namespace platform::desktop
