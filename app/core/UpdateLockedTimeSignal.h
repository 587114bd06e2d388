#pragma once

#include <string>

namespace zorp::Project::Signal {

// The remaining time of a running lock period, once a second.
struct UpdateLockedTimeSignal {
    std::string TimeString;  // hh:mm:ss
};

}  // namespace zorp::Project::Signal
