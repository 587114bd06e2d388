/*
 * Shows the outcome of a round and signals how the next one begins. SetResultView picks the
 * picture and clip, while Show and Hide move the panel separately. The button and the delayed
 * restart feed the same stream, and restart_ holds the one pending delay so that either way on can
 * cancel it.
 */
#include "app/games/link/LinkGameFeedback.h"

#include "platform/tween/Tweens.h"

using platform::tween::Ease;
using platform::tween::Tweens;

void LinkGameFeedback::Awake() {
    audio = GameObject()->GetComponent<platform::media::AudioSource>();
}

void LinkGameFeedback::Start() {
    if (button) {
        button->OnClick()
            .Subscribe([this] {
                // The button leads on now; the wrong result's own restart must not follow later.
                CancelRestart();
                Hide(false);
                _resetLinkGame.OnNext(true);
            })
            .AddTo(subscriptions_);
        platform::engine::Transform* t = button->Transform();
        // Pops to full size in 0.2 s, then pulses between 1 and 1.2 without end. The pulse waits
        // for the pop so that both do not drive the scale at once; the handle covers a button
        // destroyed in between.
        Tweens::Scale(t, 1.0f, 0.2f)
            .SetEase(Ease::OutBack)
            .OnComplete([handle = platform::engine::Handle<platform::engine::Transform>(t)] {
                if (!handle) return;
                Tweens::Scale(handle.Get(), 1.2f, 1.0f)
                    .SetEase(Ease::InOutSine)
                    .SetLoops(-1, platform::tween::LoopType::Yoyo);
            });
    }
    Hide(true);
}

void LinkGameFeedback::OnDestroy() {
    // The delayed call captures this, so it must not outlive the panel.
    CancelRestart();
    subscriptions_.Dispose();
}

void LinkGameFeedback::Show(bool instantAction) {
    if (bg) bg->Show(instantAction);
    if (contents) contents->Show(instantAction);
}

void LinkGameFeedback::Hide(bool instantAction) {
    if (bg) bg->Hide(instantAction);
    if (contents) contents->Hide(instantAction);
}

void LinkGameFeedback::CancelRestart() {
    restart_.Kill();
    restart_ = {};
}

void LinkGameFeedback::SetResultView(bool result) {
    if (right) right->SetActive(result);
    if (wrong) wrong->SetActive(!result);
    const auto& clip = result ? rightClip : wrongClip;
    if (audio && clip) audio->PlayOneShot(clip);
    if (result) return;
    // A second wrong result starts the 3 s afresh instead of leaving two restarts to fire.
    CancelRestart();
    restart_ = Tweens::DelayedCall(
                   kRestartSeconds,
                   [this] {
                       // Cleared before the signal, so that a new restart begun by a listener is
                       // not wiped afterwards.
                       restart_ = {};
                       _resetLinkGame.OnNext(false);
                       Hide(false);
                   },
                   platform::tween::UpdateType::Scaled)
                   .SetTarget(this);
}
