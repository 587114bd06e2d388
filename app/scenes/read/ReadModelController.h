#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace zorp::Scene::Read::Page {

// The pages' model objects (the direct children of modelContainer, in page order).
class ReadModelController : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::engine::Transform> modelContainer;

    // The model of page `index` active, every other one inactive (-1 hides them all).
    void ShowModel(int index);

  protected:
    void Start() override { ShowModel(-1); }
};

}  // namespace zorp::Scene::Read::Page
