#pragma once

#include <memory>

#include "app/core/PageTitle.h"
#include "app/scenes/record/VariantController.h"

namespace zorp::Scene::Record::Component {

// The title chosen for a page, from the variants under titleContainer.
class TitleController : public VariantController {
  public:
    std::shared_ptr<Project::SO::PageTitle> data;
    platform::engine::Handle<platform::engine::Transform> titleContainer;

  protected:
    Project::SO::PageValueAsset* Data() const override { return data.get(); }
    platform::engine::Transform* Container() const override { return titleContainer.Get(); }
};

}  // namespace zorp::Scene::Record::Component
