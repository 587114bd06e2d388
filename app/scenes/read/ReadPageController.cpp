/*
 * Applies the page state to the previous and next buttons and to the page text, skipping a control
 * that is not there.
 */
#include "app/scenes/read/ReadPageController.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/LocalizationParamsManager.h"

namespace zorp::Scene::Read::Page {

// A single page is both first and last, so both buttons are hidden.
void ReadPageController::SetButtonVisible(bool isFirst, bool isLast) {
    if (auto* button = previousButton.Get()) button->GameObject()->SetActive(!isFirst);
    if (auto* button = nextButton.Get()) button->GameObject()->SetActive(!isLast);
}

void ReadPageController::SetPageText(int current, int total) {
    auto* text = pageText.Get();
    auto* params = text ? text->GetComponent<platform::ui::LocalizationParamsManager>() : nullptr;
    if (!params) return;
    params->SetParameterValue(CurrentPageParameter, std::to_string(current), true);
    params->SetParameterValue(TotalPagesParameter, std::to_string(total), true);
}

// Apart from visibility: a hidden button takes the value too, so it is in the right state when
// SetButtonVisible shows it again.
void ReadPageController::ToggleButtonsEnable(bool value) {
    if (auto* button = previousButton.Get()) button->SetInteractable(value);
    if (auto* button = nextButton.Get()) button->SetInteractable(value);
}

}  // namespace zorp::Scene::Read::Page
