/*
 * Declares the login panel's widgets and the one rule it enforces itself, when the login button
 * can be pressed. Clicks and stored credentials are handled by LoginPanelPresenter, which works on
 * the public handles directly.
 */
#pragma once

#include "app/scenes/home/BasePanel.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Home::User::View {

// Account and password, a login button (pressable once both hold text) and a guest button.
class LoginPanel : public BasePanel {
  public:
    platform::engine::Handle<platform::ui::InputField> accountInput;
    platform::engine::Handle<platform::ui::InputField> passwordInput;
    platform::engine::Handle<platform::ui::Button> loginButton;
    platform::engine::Handle<platform::ui::Button> guestButton;
    platform::engine::Handle<platform::ui::Text> hintText;
    platform::engine::Handle<platform::ui::Text> messageText;

    void Clear() override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    // Set in Start only if both inputs and the login button are present.
    platform::rx::Disposable _guard;
};

}  // namespace zorp::Scene::Home::User::View
