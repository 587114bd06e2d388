/*
 * Turns button clicks and the overlay's show and hide events into streams for the presenter, and
 * animates the check button and plays the music. Awake secures the audio source and Start makes
 * the subscriptions, so the public handles must be assigned before Start; an empty one is skipped.
 */
#include "app/games/link/LinkGameView.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"

using platform::tween::Ease;
using platform::tween::Tweens;

void LinkGameView::Awake() {
    audio = GameObject()->GetComponent<platform::media::AudioSource>();
    if (!audio) audio = GameObject()->AddComponent<platform::media::AudioSource>();
    audio->SetPlayOnAwake(false);
    audio->SetLoop(true);
}

void LinkGameView::Start() {
    if (btnClose) {
        btnClose->OnClick().Subscribe([this] { _closeLinkGameView.OnNext({}); }).AddTo(subscriptions_);
    }
    if (btnCheck) {
        btnCheck->OnClick().Subscribe([this] { _checkAnswer.OnNext({}); }).AddTo(subscriptions_);
        // The check button starts shrunk and inert, the same state HideCheckButton ends in.
        btnCheck->Transform()->SetLocalScale(glm::vec3(0.0f));
        btnCheck->SetInteractable(false);
    }
    if (element) {
        element->ShowBehavior().OnStart().Subscribe([this] { _open.OnNext({}); }).AddTo(subscriptions_);
        element->HideBehavior().OnFinished().Subscribe([this] { _close.OnNext({}); }).AddTo(subscriptions_);
    }
}

void LinkGameView::OnDestroy() {
    subscriptions_.Dispose();
}

void LinkGameView::Show(bool instantAction) {
    if (element) element->Show(instantAction);
}

void LinkGameView::Hide(bool instantAction) {
    if (element) element->Hide(instantAction);
}

void LinkGameView::ShowCheckButton() {
    if (!btnCheck) return;
    btnCheck->SetInteractable(true);
    platform::engine::Transform* t = btnCheck->Transform();
    // A shrink still running would pull against the growth, so it is stopped first.
    Tweens::Kill(t);
    Tweens::Scale(t, 1.0f, 0.2f)
        .SetEase(Ease::OutBack)
        .OnComplete([handle = platform::engine::Handle<platform::engine::Transform>(t)] {
            if (!handle) return;
            Tweens::Scale(handle.Get(), 1.2f, 1.0f)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, platform::tween::LoopType::Yoyo);
        });
}

void LinkGameView::HideCheckButton() {
    if (!btnCheck) return;
    // No check while it shrinks away: the links it would judge may be incomplete by then.
    btnCheck->SetInteractable(false);
    // The pulse loops forever and would fight the shrinking, so it has to be killed here.
    Tweens::Kill(btnCheck->Transform());
    Tweens::Scale(btnCheck->Transform(), 0.0f, 0.2f).SetEase(Ease::InExpo);
}

void LinkGameView::PlayBGM() {
    if (audio && audio->Clip()) audio->Play();
}

void LinkGameView::StopBGM() {
    if (audio) audio->Stop();
}
