#include "platform/engine/Animator.h"

namespace platform::engine {

void Animator::SetTrigger(std::string_view name) {
    set_.emplace(name);
    fired_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = set_.find(name); it != set_.end()) set_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return set_.find(name) != set_.end();
}

int Animator::TriggerCount(std::string_view name) const {
    return static_cast<int>(fired_.count(name));
}

}  // namespace platform::engine
