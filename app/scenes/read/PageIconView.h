#pragma once

#include <memory>

#include "app/core/PageIcon.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Read::Page {

// Shows the icons chosen for the page in the Record scene: a child of iconContainer is active iff
// the flag of its name is set.
class PageIconView : public platform::engine::Behaviour {
  public:
    std::shared_ptr<Project::SO::PageIcon> data;
    platform::engine::Handle<platform::engine::Transform> iconContainer;

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace zorp::Scene::Read::Page
