#pragma once

#include "platform/l10n/ParameterSet.h"

namespace platform::ui {

// The named parameters of one object's localised text. Setting one (with localize) shows the
// object's term again at once with the new value (see Localize).
class LocalizationParamsManager : public l10n::ParameterSet {
  protected:
    void Awake() override;
};

}  // namespace platform::ui
