#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Start {

// The start screen: the app's version under the hint popup.
class StartView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Text> versionLabel;
};

}  // namespace zorp::Scene::Start
