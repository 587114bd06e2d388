/*
 * Lets the user switch the app's display language with two toggles, and on start sets both toggles
 * to match the language already in use.
 */
#include "app/scenes/home/circle/CircleView.h"

#include "app/core/GlobalData.h"
#include "platform/l10n/LocalizationManager.h"

namespace zorp::Scene::Home::Circle {

using platform::l10n::LocalizationManager;

void CircleView::Start() {
    if (cnToggle) {
        cnToggle->OnClickedOn()
            .Subscribe([] { LocalizationManager::SetCurrentLanguage(GlobalData::LANGUAGE_CN); })
            .AddTo(_subscriptions);
    }
    if (twToggle) {
        twToggle->OnClickedOn()
            .Subscribe([] { LocalizationManager::SetCurrentLanguage(GlobalData::LANGUAGE_TW); })
            .AddTo(_subscriptions);
    }
    // If the current language is neither of the two codes, both toggles keep the state they came
    // with. Each toggle is tested alone, so one may be absent.
    const std::string language = LocalizationManager::CurrentLanguage();
    if (language == GlobalData::LANGUAGE_CN) {
        if (cnToggle) cnToggle->SetIsOn(true);
        if (twToggle) twToggle->SetIsOn(false);
    } else if (language == GlobalData::LANGUAGE_TW) {
        if (cnToggle) cnToggle->SetIsOn(false);
        if (twToggle) twToggle->SetIsOn(true);
    }
}

}  // namespace zorp::Scene::Home::Circle
