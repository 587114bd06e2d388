#pragma once

namespace platform::desktop {

// Xlib ends the process by itself when the X display goes away, from inside whatever call noticed
// it. This runs `handler` first and then ends the process with status 1, at once: nothing may
// touch the dead connection again. Apart from Xlib's own headers, whose macros clash with ours.
void OnX11DisplayLost(void (*handler)());

}  // namespace platform::desktop
