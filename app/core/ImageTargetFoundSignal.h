#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace zorp::Project::Signal {

// A tracked image target was found: its scene object. Nothing fires it.
struct ImageTargetFoundSignal {
    platform::engine::Handle<platform::engine::GameObject> Target;
};

}  // namespace zorp::Project::Signal
