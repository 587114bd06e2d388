#pragma once

namespace zorp::Project::Signal {

// The app was paused or resumed. Nothing fires it.
struct AppPauseSignal {
    bool IsPause = false;
};

}  // namespace zorp::Project::Signal
