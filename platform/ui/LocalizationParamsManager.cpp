/*
 * On waking, makes each Localize found on its object follow this parameter set.
 */
#include "platform/ui/LocalizationParamsManager.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Localize.h"

namespace platform::ui {

void LocalizationParamsManager::Awake() {
    for (Localize* localize : GetComponents<Localize>()) localize->WatchParameters(this);
}

}  // namespace platform::ui
