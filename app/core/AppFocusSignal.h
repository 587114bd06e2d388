#pragma once

namespace zorp::Project::Signal {

// The app gained or lost focus. Not declared on the project bus, so it reaches nobody.
struct AppFocusSignal {
    bool HasFocus = false;
};

}  // namespace zorp::Project::Signal
