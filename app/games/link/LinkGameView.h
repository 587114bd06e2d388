#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

// The link game's overlay: its view with the close and check buttons, and the game's music.
class LinkGameView : public platform::engine::Behaviour {
  public:
    platform::rx::Observable<platform::rx::Unit> OnCloseLinkGameView() const {
        return _closeLinkGameView.AsObservable();
    }
    platform::rx::Observable<platform::rx::Unit> OnCheckAnswer() const { return _checkAnswer.AsObservable(); }
    // The view starts showing / has finished hiding.
    platform::rx::Observable<platform::rx::Unit> OnOpen() const { return _open.AsObservable(); }
    platform::rx::Observable<platform::rx::Unit> OnClose() const { return _close.AsObservable(); }

    void Show(bool instantAction);
    void Hide(bool instantAction);
    // The check button grows in and pulses, and takes taps only while it is up.
    void ShowCheckButton();
    void HideCheckButton();
    void PlayBGM();
    void StopBGM();
    bool IsBGMPlaying() const { return audio && audio->IsPlaying(); }

    platform::engine::Handle<platform::ui::UIView> element;
    platform::engine::Handle<platform::ui::UIButton> btnClose;
    platform::engine::Handle<platform::ui::UIButton> btnCheck;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<platform::rx::Unit> _closeLinkGameView;
    platform::rx::Subject<platform::rx::Unit> _checkAnswer;
    platform::rx::Subject<platform::rx::Unit> _open;
    platform::rx::Subject<platform::rx::Unit> _close;
    platform::engine::Handle<platform::media::AudioSource> audio;
    platform::rx::CompositeDisposable subscriptions_;
};
