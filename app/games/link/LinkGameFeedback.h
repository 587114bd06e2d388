#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

// The link game's result panel: the right or wrong picture and clip, and the way on: its button
// deals new items; a wrong result starts over with the same items 3 s later by itself.
class LinkGameFeedback : public platform::engine::Behaviour {
  public:
    static constexpr float kRestartSeconds = 3.0f;

    // true: a new game with new items; false: the same items again.
    platform::rx::Observable<bool> OnResetLinkGame() const { return _resetLinkGame.AsObservable(); }

    void Show(bool instantAction);
    void Hide(bool instantAction);
    void SetResultView(bool result);
    // Drops the pending restart after a wrong result (the button, closing the game, the scene's end).
    void CancelRestart();
    bool RestartPending() const { return restart_.IsActive(); }

    platform::engine::Handle<platform::ui::UIView> bg;
    platform::engine::Handle<platform::ui::UIView> contents;
    platform::engine::Handle<platform::ui::UIButton> button;
    platform::engine::Handle<platform::engine::GameObject> right;
    platform::engine::Handle<platform::engine::GameObject> wrong;
    std::shared_ptr<platform::media::AudioClip> rightClip;
    std::shared_ptr<platform::media::AudioClip> wrongClip;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<bool> _resetLinkGame;
    platform::engine::Handle<platform::media::AudioSource> audio;
    platform::tween::Tween restart_;
    platform::rx::CompositeDisposable subscriptions_;
};
