#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace zorp::Scene::Read {

// What the Read scene opens with: the start content when every page has a recording, else the
// ask content.
class ReadStartView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::engine::GameObject> startContent;
    platform::engine::Handle<platform::engine::GameObject> askContent;
};

}  // namespace zorp::Scene::Read
