#pragma once

#include <functional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/ui/UIPopup.h"

namespace zorp::Project::Helper {

// The one way the app opens popups: each operation makes a new popup from the template of its
// name (PopupTemplates), wires the caller's callbacks, sets the message term where the family has
// one and shows it at once. An absent callback is skipped. The returned handle tests false once
// the popup has been hidden and destroyed (and when the template is missing).
class PopupHelper {
  public:
    using Callback = std::function<void()>;
    using Popup = platform::engine::Handle<platform::ui::UIPopup>;

    static constexpr const char* Toast = "Toast";
    static constexpr const char* Transition = "Transition";
    static constexpr const char* Upload = "Upload";
    static constexpr const char* Countdown = "Countdown";
    static constexpr const char* ArHint = "ArHint";
    static constexpr const char* Permission = "Permission";
    static constexpr const char* DialogRecordOne = "DialogRecordOne";
    static constexpr const char* DialogRecordTwo = "DialogRecordTwo";
    static constexpr const char* DialogCloudOne = "DialogCloudOne";
    static constexpr const char* DialogCloudTwo = "DialogCloudTwo";
    static constexpr const char* Quit = "Quit";

    // Hides itself `autoHideDelay` seconds after it has shown; with 0 or less it stays up.
    static Popup ShowToastPopup(float autoHideDelay);
    static Popup ShowTransitionPopup(Callback showStart, Callback showFinish, Callback hideStart,
                                     Callback hideFinish);
    static Popup ShowUploadPopup(Callback showStart, Callback showFinish, Callback hideStart,
                                 Callback hideFinish);
    // `callback` runs once the popup has finished hiding.
    static Popup ShowCountdownPopup(Callback callback);
    static Popup ShowArHintPopup(Callback callback);
    static Popup ShowPermissionPopup(Callback callback);
    static Popup ShowRecordDialogOnePopup(const std::string& message, Callback submit);
    static Popup ShowRecordDialogTwoPopup(const std::string& message, Callback submit, Callback cancel);
    static Popup ShowCloudDialogOnePopup(const std::string& message, Callback submit);
    static Popup ShowCloudDialogTwoPopup(const std::string& message, Callback submit, Callback cancel);
    // The first button runs `submit` and leaves the popup up; the second starts hiding it, then
    // runs `cancel`.
    static Popup ShowQuitPopup(Callback submit, Callback cancel);

  private:
    static Popup ShowNoButtonPopup(platform::ui::UIPopup* popup, Callback showStart, Callback showFinish,
                                   Callback hideStart, Callback hideFinish);
    static Popup ShowDialogOnePopup(platform::ui::UIPopup* popup, const std::string& message,
                                    Callback submit);
    static Popup ShowDialogTwoPopup(platform::ui::UIPopup* popup, const std::string& message, Callback submit,
                                    Callback cancel);
    static void SetMessage(platform::ui::UIPopup& popup, const std::string& message);
};

}  // namespace zorp::Project::Helper
