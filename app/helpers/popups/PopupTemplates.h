#pragma once

#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/UIPopup.h"

namespace zorp::Project::Helper {

// The eleven popup templates of PopupHelper, as builders of fresh popup trees. Each popup covers
// the popup layer with a dimming overlay that keeps touches from what lies behind (the toast's
// lets them through) and carries its labels and buttons in PopupHelper's order: the first label
// has a Localize component; the dialogs have one or two buttons and hide on any button press,
// "Quit" has two and does not; every popup is destroyed once hidden.
//
// "Countdown" shows the digits "Num3", "Num2", "Num1" and, by default, counts with
// CountdownStandIn, which hides it 3.2 s after it opens. A scene that brings the real counting
// (or, for "Upload", the upload popup's script) sets a decorator for that template name: it is
// given each fresh popup to add its components to, in place of the stand-in.
class PopupTemplates {
  public:
    using Decorator = std::function<void(platform::ui::UIPopup& popup)>;

    static void RegisterAll();
    static void SetDecorator(const std::string& templateName, Decorator decorator);

    static platform::engine::GameObject* BuildToast();
    static platform::engine::GameObject* BuildTransition();
    static platform::engine::GameObject* BuildUpload();
    static platform::engine::GameObject* BuildCountdown();
    static platform::engine::GameObject* BuildArHint();
    static platform::engine::GameObject* BuildPermission();
    static platform::engine::GameObject* BuildDialogOne(const std::string& name);
    static platform::engine::GameObject* BuildDialogTwo(const std::string& name);
    static platform::engine::GameObject* BuildQuit();
};

}  // namespace zorp::Project::Helper
