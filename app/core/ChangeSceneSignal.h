#pragma once

#include <string>

namespace zorp::Project::Signal {

// A request to change to the scene of that name.
struct ChangeSceneSignal {
    std::string SceneName;
};

}  // namespace zorp::Project::Signal
