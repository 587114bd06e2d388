/*
 * Writes the given time into the text's parameter, or does nothing without a parameter holder.
 */
#include "app/scenes/locked/LockedView.h"

namespace zorp::Scene::Locked {

void LockedView::SetTime(const std::string& timeString) {
    if (auto* parameters = localizationParamsManager.Get()) {
        parameters->SetParameterValue(TimeParameter, timeString, true);
    }
}

}  // namespace zorp::Scene::Locked
