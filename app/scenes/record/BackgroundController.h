#pragma once

#include <memory>

#include "app/core/PageBackground.h"
#include "app/scenes/record/VariantController.h"

namespace zorp::Scene::Record::Component {

// The background chosen for a page, from the variants under backgroundContainer.
class BackgroundController : public VariantController {
  public:
    std::shared_ptr<Project::SO::PageBackground> data;
    platform::engine::Handle<platform::engine::Transform> backgroundContainer;

  protected:
    Project::SO::PageValueAsset* Data() const override { return data.get(); }
    platform::engine::Transform* Container() const override { return backgroundContainer.Get(); }
};

}  // namespace zorp::Scene::Record::Component
