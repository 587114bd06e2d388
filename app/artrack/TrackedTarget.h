#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

// An image target as the app sees it: its name in the dataset, its object in the scene (children
// placed under it follow the printed picture) and its printed size in scene units. A value; the
// object may be gone, then Transform() is null.
class TrackedTarget {
  public:
    TrackedTarget() = default;
    explicit TrackedTarget(platform::ar::ImageTargetBehaviour* target)
        : target_(target),
          name_(target ? target->TrackableName() : std::string()),
          size_(target ? target->PrintedSize() : glm::vec2(0.0f)) {}

    const std::string& Name() const { return name_; }
    glm::vec2 PrintedSize() const { return size_; }
    platform::engine::Transform* Transform() const { return target_ ? target_->Transform() : nullptr; }
    platform::engine::GameObject* GameObject() const { return target_ ? target_->GameObject() : nullptr; }
    platform::ar::ImageTargetBehaviour* Behaviour() const { return target_.Get(); }

    friend bool operator==(const TrackedTarget& a, const TrackedTarget& b) { return a.target_ == b.target_; }

  private:
    platform::engine::Handle<platform::ar::ImageTargetBehaviour> target_;
    std::string name_;
    glm::vec2 size_{0.0f};
};
