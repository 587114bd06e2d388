#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Game::View {

// The end of the quiz: a view with its own tune and the button that starts the quiz over.
class FinishView : public platform::engine::Behaviour {
  public:
    platform::rx::Observable<platform::rx::Unit> OnResetGame() const { return _resetGame.AsObservable(); }

    void Show();
    void Hide();

    platform::engine::Handle<platform::ui::UIView> element;
    platform::engine::Handle<platform::ui::UIButton> againButton;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<platform::rx::Unit> _resetGame;
    platform::engine::Handle<platform::media::AudioSource> audio;
    platform::rx::CompositeDisposable subscriptions_;
};

}  // namespace zorp::Scene::Game::View
