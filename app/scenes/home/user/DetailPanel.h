#pragma once

#include "app/scenes/home/BasePanel.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Home::User::View {

// The signed-in account as the cloud sent it, with logout and the way to the parental lock.
class DetailPanel : public BasePanel {
  public:
    platform::engine::Handle<platform::ui::Text> accountText;
    platform::engine::Handle<platform::ui::Text> nicknameText;
    platform::engine::Handle<platform::ui::Text> levelText;
    platform::engine::Handle<platform::ui::Text> serialText;
    platform::engine::Handle<platform::ui::Text> expirationText;
    platform::engine::Handle<platform::ui::Button> logoutButton;
    platform::engine::Handle<platform::ui::Button> lockButton;
    platform::engine::Handle<platform::ui::Text> hintText;
    platform::engine::Handle<platform::ui::Text> messageText;

    void Clear() override {}
};

}  // namespace zorp::Scene::Home::User::View
