#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace platform::engine {

// A component that can be switched off: while disabled it gets no updates and no focus events.
class Behaviour : public Component {
public:
    bool Enabled() const { return enabled_; }
    // Runs OnEnable or OnDisable at once when the object is active.
    void SetEnabled(bool enabled);
};

}  // namespace platform::engine
