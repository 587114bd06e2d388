#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPopup.h"

namespace zorp::Common {

// The script of the "Upload" popup: the upload flow changes the live popup's title and message
// without holding the popup. Every operation is static and acts on the popup opened last; the
// reference is weak, so once that popup is hidden and destroyed every operation does nothing.
class UploadPopup : public platform::engine::Behaviour {
  public:
    static constexpr const char* ProgressParameter = "Progress";
    static constexpr const char* CountParameter = "Count";
    static constexpr const char* TotalParameter = "Total";
    static constexpr const char* UploadTerm = "popup/upload/text/upload";
    static constexpr const char* SuccessTerm = "popup/upload/text/success";
    static constexpr const char* SuccessWithoutPageTerm = "popup/upload/text/success-no-page";
    static constexpr const char* FailureTerm = "popup/upload/text/failure";
    static constexpr const char* ProgressTerm = "popup/upload/text/progress";
    static constexpr const char* ContinueTerm = "popup/upload/text/continue";

    platform::engine::Handle<platform::ui::UIPopup> popupView;
    platform::engine::Handle<platform::ui::Text> titleText;
    platform::engine::Handle<platform::ui::Text> messageText;

    // Puts this script on every "Upload" popup made from now on (the popup templates' hook).
    static void Install();

    // The live popup's object; null when there is none.
    static platform::engine::GameObject* GetInstanceGameObject();
    static void SetHideOnClickAnywhere();
    static void UpdateProgress(int progress);
    static void UpdateCount(int count, int total);
    static void SetTitleToUpload();
    static void SetTitleToSuccess();
    // The upload succeeded but there is no page of the work to open.
    static void SetTitleToSuccessWithoutPage();
    static void SetTitleToFailure();
    static void SetMessageToProgress();
    static void SetMessageToContinue();

  protected:
    void Awake() override;

  private:
    static UploadPopup* Instance();
    // Finds the label components once the template has set the labels.
    void LookUp();
    void SetTitle(const std::string& term);
    void SetMessage(const std::string& term);
    void SetParameter(const std::string& name, int value);

    platform::engine::Handle<platform::ui::Localize> _titleLocalize;
    platform::engine::Handle<platform::ui::Localize> _messageLocalize;
    platform::engine::Handle<platform::ui::LocalizationParamsManager> _paramsManager;
};

}  // namespace zorp::Common
