/*
 * Subscribes to the clicks of the button on its own object and loads the chosen scene once they
 * pause.
 */
#include "app/helpers/ChangeSceneBehaviour.h"

#include "app/core/SceneLoader.h"
#include "platform/rx/Operators.h"
#include "platform/ui/Button.h"

void ChangeSceneBehaviour::Start() {
    auto* button = GetComponent<platform::ui::Button>();
    if (!button) return;
    // Each click restarts the wait: clicks at 0, 0.2 and 0.3 s load once, at 0.7 s.
    clicks_ =
        (button->OnClickAsObservable() | platform::rx::Throttle(kDebounceSeconds) |
         platform::rx::TakeWhileAlive(*GameObject()))
            .Subscribe([this] { zorp::Loading::SceneLoader::LoadScene(GlobalData::ToString(SceneName)); });
}

void ChangeSceneBehaviour::OnDestroy() {
    clicks_.Dispose();
}
