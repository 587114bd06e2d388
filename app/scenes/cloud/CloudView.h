#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Cloud {

// The scene's main view with the home button.
class CloudView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::UIButton> homeButton;
};

}  // namespace zorp::Scene::Cloud
