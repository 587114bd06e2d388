#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Cloud::view {

// Beside the main view: the edit button that opens the upload list.
class DetailView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::UIButton> editButton;
};

}  // namespace zorp::Scene::Cloud::view
