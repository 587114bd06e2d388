/*
 * Enables the login button from the contents of the two inputs and empties the panel on request.
 * The rule lives in one subscription, made in Start and disposed in OnDestroy.
 */
#include "app/scenes/home/user/LoginPanel.h"

#include <string>

#include "platform/rx/Operators.h"

namespace zorp::Scene::Home::User::View {

void LoginPanel::Start() {
    if (!accountInput || !passwordInput || !loginButton) return;
    platform::engine::Handle<platform::ui::Button> button = loginButton;
    // CombineLatest emits only after both inputs have reported a value, then again on each change
    // of either. The handler holds its own copy of the button handle and checks it before use.
    _guard = platform::rx::CombineLatest(accountInput->OnValueChangedAsObservable(),
                                         passwordInput->OnValueChangedAsObservable(),
                                         [](const std::string& account, const std::string& password) {
                                             return !account.empty() && !password.empty();
                                         })
                 .Subscribe([button](bool ready) {
                     if (button) button->SetInteractable(ready);
                 });
}

void LoginPanel::OnDestroy() {
    _guard.Dispose();
}

void LoginPanel::Clear() {
    if (accountInput) accountInput->SetText("");
    if (passwordInput) passwordInput->SetText("");
    if (messageText) messageText->SetText("");
}

}  // namespace zorp::Scene::Home::User::View
