#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/LocalizationParamsManager.h"

namespace zorp::Scene::Locked {

// The "Locked" scene's remaining-time text: a localised text whose "Time" parameter holds the
// time left.
class LockedView : public platform::engine::Behaviour {
  public:
    static constexpr const char* TimeParameter = "Time";

    // The parameter holder of the remaining-time text (set by the scene data).
    platform::engine::Handle<platform::ui::LocalizationParamsManager> localizationParamsManager;

    // Shows `timeString` (hh:mm:ss) as the "Time" parameter, localising the text again.
    void SetTime(const std::string& timeString);
};

}  // namespace zorp::Scene::Locked
