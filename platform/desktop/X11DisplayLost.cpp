/*
 * Routes Xlib's fatal I/O error to a single process-wide callback, then ends the process.
 */
#include "platform/desktop/X11DisplayLost.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace platform::desktop {
namespace {

void (*lostHandler)() = nullptr;

int OnIoError(Display*) {
    if (lostHandler) lostHandler();
    // _Exit skips stdio flushing and destructors, so buffered output would be lost without this.
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

void OnX11DisplayLost(void (*handler)()) {
    lostHandler = handler;
    XSetIOErrorHandler(OnIoError);
}

}  // namespace platform::desktop
