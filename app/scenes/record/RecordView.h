#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record {

// The Record scene's start screen and its start and home buttons (set by the scene data).
class RecordView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::UIView> startView;
    platform::engine::Handle<platform::ui::Button> startButton;
    platform::engine::Handle<platform::ui::Button> homeButton;
};

}  // namespace zorp::Scene::Record
