#pragma once

#include <memory>

#include "app/core/PageBackground.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Read::Page {

// Shows the background chosen for the page in the Record scene: only the child of
// backgroundContainer at the chosen position is active.
class PageBackgroundView : public platform::engine::Behaviour {
  public:
    std::shared_ptr<Project::SO::PageBackground> data;
    platform::engine::Handle<platform::engine::Transform> backgroundContainer;

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace zorp::Scene::Read::Page
