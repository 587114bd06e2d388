#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

// Shows and hides the grass of the cow's page; the scene data binds the two operations.
class CowGrassController : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::engine::Transform> grass;

    void ShowGrass();
    void HideGrass();
};
