#pragma once

#include "platform/engine/Behaviour.h"

namespace zorp::Project {

// An empty component on an object of its own that survives scene changes: plain classes host
// their frame-stepped routines on it (platform::async::StartRoutine(asyncProcessor, ...)), and
// such a routine runs across scene changes until it ends by itself.
class AsyncProcessor final : public platform::engine::Behaviour {};

}  // namespace zorp::Project
