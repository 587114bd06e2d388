#pragma once

namespace zorp::Project::Signal {

// The app is quitting. Nothing fires it.
struct AppQuitSignal {};

}  // namespace zorp::Project::Signal
