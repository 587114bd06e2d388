#pragma once

#include <memory>

#include "app/core/PageTitle.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Read::Page {

// Shows the title chosen for the page in the Record scene: only the child of
// titleContainer at the chosen position is active.
class PageTitleView : public platform::engine::Behaviour {
  public:
    std::shared_ptr<Project::SO::PageTitle> data;
    platform::engine::Handle<platform::engine::Transform> titleContainer;

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace zorp::Scene::Read::Page
