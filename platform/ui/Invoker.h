#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace platform::ui {

// Timed calls of a component's methods by name, on scaled time, run in the frame loop's Timers
// phase: once after a delay, or first after a delay and then every `rate` seconds. A repeating
// call runs at most once a frame; periods a long frame jumps over are dropped and the schedule
// keeps its phase (a rate of 0 or less runs every frame). The calls belong to their component
// and end when it is destroyed; a loop reset drops them all.
class Invoker {
  public:
    static void Invoke(const engine::Component& owner, std::string methodName, std::function<void()> method,
                       float delaySeconds);
    static void InvokeRepeating(const engine::Component& owner, std::string methodName,
                                std::function<void()> method, float delaySeconds, float rateSeconds);
    static void CancelInvoke(const engine::Component& owner, std::string_view methodName);
    static void CancelInvoke(const engine::Component& owner);
    static bool IsInvoking(const engine::Component& owner, std::string_view methodName);
};

}  // namespace platform::ui
