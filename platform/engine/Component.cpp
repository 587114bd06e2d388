/*
 * Looks up a component's transform and tag through its owning object, with a fallback when there
 * is no owner.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"

namespace platform::engine {

Component::~Component() = default;

Transform* Component::Transform() const {
    return gameObject_ ? gameObject_->Transform() : nullptr;
}

const std::string& Component::Tag() const {
    // Static, because the returned reference must outlive the call.
    static const std::string untagged = GameObject::kUntagged;
    return gameObject_ ? gameObject_->Tag() : untagged;
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

}  // namespace platform::engine
