#pragma once

#include "app/scenes/home/BasePanel.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Home::User::View {

// Shown while a login attempt runs.
class ConnectPanel : public BasePanel {
  public:
    platform::engine::Handle<platform::ui::Text> hintText;
    platform::engine::Handle<platform::ui::Text> messageText;

    void Clear() override {}
};

}  // namespace zorp::Scene::Home::User::View
