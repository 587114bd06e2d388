/*
 * Opens popups by template name and funnels nearly all of them through three private builders: no
 * button, one button and two buttons. Each builder returns an empty handle for a null popup,
 * attaches callbacks, and only then calls Show, so that no event of the showing is missed. The
 * quit popup is wired by hand because its cancel button has to hide the popup itself. Callers get
 * a handle rather than a pointer, since the popup may be destroyed while they still hold it.
 */
#include "app/helpers/PopupHelper.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Localize.h"

namespace zorp::Project::Helper {

namespace engine = platform::engine;
namespace ui = platform::ui;

namespace {

// Invoking an empty std::function throws std::bad_function_call, so an absent callback is tested
// for here.
void Run(const PopupHelper::Callback& callback) {
    if (callback) callback();
}

void OnEvent(const platform::rx::Observable<platform::rx::Unit>& event, PopupHelper::Callback callback) {
    // The subject belongs to the popup, so the subscription ends when the popup is destroyed.
    if (callback) event.Subscribe([callback = std::move(callback)] { callback(); });
}

}  // namespace

PopupHelper::Popup PopupHelper::ShowToastPopup(float autoHideDelay) {
    ui::UIPopup* popup = ui::UIPopup::Get(Toast);
    // The delay also decides whether hiding is on: 2.5 passes (true, 2.5), while 0 passes (false,
    // 0). The null check is needed here because the shared builder tests the popup only after this
    // call.
    if (popup) popup->SetAutoHideAfterShow(autoHideDelay > 0.0f, autoHideDelay);
    return ShowNoButtonPopup(popup, {}, {}, {}, {});
}

PopupHelper::Popup PopupHelper::ShowTransitionPopup(Callback showStart, Callback showFinish,
                                                    Callback hideStart, Callback hideFinish) {
    return ShowNoButtonPopup(ui::UIPopup::Get(Transition), std::move(showStart), std::move(showFinish),
                             std::move(hideStart), std::move(hideFinish));
}

PopupHelper::Popup PopupHelper::ShowUploadPopup(Callback showStart, Callback showFinish, Callback hideStart,
                                                Callback hideFinish) {
    return ShowNoButtonPopup(ui::UIPopup::Get(Upload), std::move(showStart), std::move(showFinish),
                             std::move(hideStart), std::move(hideFinish));
}

PopupHelper::Popup PopupHelper::ShowCountdownPopup(Callback callback) {
    // The callback takes the last of the four slots, hideFinish, so it runs after the countdown
    // has gone and not when it appears.
    return ShowNoButtonPopup(ui::UIPopup::Get(Countdown), {}, {}, {}, std::move(callback));
}

PopupHelper::Popup PopupHelper::ShowArHintPopup(Callback callback) {
    // An empty message makes the one-button builder skip SetMessage, so the label keeps the term
    // its template came with.
    return ShowDialogOnePopup(ui::UIPopup::Get(ArHint), "", std::move(callback));
}

PopupHelper::Popup PopupHelper::ShowPermissionPopup(Callback callback) {
    return ShowDialogOnePopup(ui::UIPopup::Get(Permission), "", std::move(callback));
}

PopupHelper::Popup PopupHelper::ShowRecordDialogOnePopup(const std::string& message, Callback submit) {
    return ShowDialogOnePopup(ui::UIPopup::Get(DialogRecordOne), message, std::move(submit));
}

PopupHelper::Popup PopupHelper::ShowRecordDialogTwoPopup(const std::string& message, Callback submit,
                                                         Callback cancel) {
    return ShowDialogTwoPopup(ui::UIPopup::Get(DialogRecordTwo), message, std::move(submit),
                              std::move(cancel));
}

PopupHelper::Popup PopupHelper::ShowCloudDialogOnePopup(const std::string& message, Callback submit) {
    return ShowDialogOnePopup(ui::UIPopup::Get(DialogCloudOne), message, std::move(submit));
}

PopupHelper::Popup PopupHelper::ShowCloudDialogTwoPopup(const std::string& message, Callback submit,
                                                        Callback cancel) {
    return ShowDialogTwoPopup(ui::UIPopup::Get(DialogCloudTwo), message, std::move(submit),
                              std::move(cancel));
}

PopupHelper::Popup PopupHelper::ShowQuitPopup(Callback submit, Callback cancel) {
    ui::UIPopup* popup = ui::UIPopup::Get(Quit);
    if (!popup) return {};
    // Without this a press on either button would also hide the popup; submit has to leave it up,
    // and cancel hides it explicitly below.
    popup->SetHideOnAnyButton(false);
    const Popup handle(popup);
    // Button callbacks go by position: submit first, cancel second. The cancel lambda captures the
    // handle instead of the raw pointer and tests it at the press. Hide is called before the
    // caller's cancel, so hiding has already been requested when that code runs.
    popup->SetButtonsCallbacks({std::move(submit), [handle, cancel = std::move(cancel)] {
                                    if (ui::UIPopup* quit = handle.Get()) quit->Hide();
                                    Run(cancel);
                                }});
    popup->Show();
    return handle;
}

PopupHelper::Popup PopupHelper::ShowNoButtonPopup(ui::UIPopup* popup, Callback showStart, Callback showFinish,
                                                  Callback hideStart, Callback hideFinish) {
    if (!popup) return {};
    // Four separate subscriptions follow the popup's life: show start, show finished, hide start,
    // hide finished. They must be in place before Show below, or a start event could fire with
    // nobody listening.
    OnEvent(popup->ShowBehavior().OnStart(), std::move(showStart));
    OnEvent(popup->ShowBehavior().OnFinished(), std::move(showFinish));
    OnEvent(popup->HideBehavior().OnStart(), std::move(hideStart));
    OnEvent(popup->HideBehavior().OnFinished(), std::move(hideFinish));
    const Popup handle(popup);
    popup->Show();
    return handle;
}

PopupHelper::Popup PopupHelper::ShowDialogOnePopup(ui::UIPopup* popup, const std::string& message,
                                                   Callback submit) {
    if (!popup) return {};
    if (!message.empty()) SetMessage(*popup, message);
    popup->SetButtonsCallbacks({std::move(submit)});
    const Popup handle(popup);
    popup->Show();
    return handle;
}

PopupHelper::Popup PopupHelper::ShowDialogTwoPopup(ui::UIPopup* popup, const std::string& message,
                                                   Callback submit, Callback cancel) {
    if (!popup) return {};
    // Unlike the one-button builder, this sets the message unconditionally, so an empty string is
    // passed on as the term too.
    SetMessage(*popup, message);
    popup->SetButtonsCallbacks({std::move(submit), std::move(cancel)});
    const Popup handle(popup);
    popup->Show();
    return handle;
}

void PopupHelper::SetMessage(ui::UIPopup& popup, const std::string& message) {
    // Only the first label receives the message. A popup with no labels, a label that is gone, or
    // a label without a Localize component all end in the same logged error, and the popup is
    // still shown by the caller.
    engine::GameObject* label = popup.Labels().empty() ? nullptr : popup.Labels().front().Get();
    ui::Localize* localize = label ? label->GetComponent<ui::Localize>() : nullptr;
    if (!localize) {
        engine::Log::Error("PopupHelper: the popup '" + popup.PopupName() + "' has no label with a term");
        return;
    }
    localize->SetTerm(message);
}

}  // namespace zorp::Project::Helper
