#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"

namespace zorp::Scene::Home::Wheel {

// The wheel's scene buttons. A button's object name carries its scene as the second "-"-separated
// piece ("Wheel-Show" opens "Show"); a name without one is reported and does nothing.
class WheelView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Button> showButton;
    platform::engine::Handle<platform::ui::Button> readButton;
    platform::engine::Handle<platform::ui::Button> recordButton;
    platform::engine::Handle<platform::ui::Button> gameButton;
    platform::engine::Handle<platform::ui::Button> cloudButton;

    platform::rx::Observable<std::string> OnSceneButtonClicked() const {
        return _sceneButtonClicked.AsObservable();
    }
    void SetCloudButtonInteractable(bool value);

    // The scene a button of that object name opens; nothing without a "-".
    static std::optional<std::string> SceneNameOf(std::string_view objectName);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void OnButtonClicked(platform::ui::Button& button);

    platform::rx::Subject<std::string> _sceneButtonClicked;
    std::vector<platform::engine::Handle<platform::ui::Button>> _buttons;
    platform::rx::CompositeDisposable _clicks;
};

}  // namespace zorp::Scene::Home::Wheel
