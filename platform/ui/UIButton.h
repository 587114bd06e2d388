#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

namespace platform::ui {

class Button;

// The UI framework's button on top of a Button on the same object: its click trigger runs after
// each click of that button and can send game events (with the button's object as sender).
class UIButton : public engine::Behaviour {
  public:
    const std::string& ButtonName() const { return buttonName_; }
    void SetButtonName(std::string name) { buttonName_ = std::move(name); }

    // The underlying button (null when the object has none).
    Button* GetButton() const;
    bool Interactable() const;
    void SetInteractable(bool interactable);

    void SetGameEventsOnClick(std::vector<std::string> events) { gameEvents_ = std::move(events); }

    rx::Observable<rx::Unit> OnClick() const { return clicked_.AsObservable(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    std::string buttonName_;
    std::vector<std::string> gameEvents_;
    rx::Disposable subscription_;
    rx::Subject<rx::Unit> clicked_;
};

}  // namespace platform::ui
