#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace zorp::Project::Signal {

// A tracked image target was lost: its scene object. Nothing fires it.
struct ImageTargetLostSignal {
    platform::engine::Handle<platform::engine::GameObject> Target;
};

}  // namespace zorp::Project::Signal
