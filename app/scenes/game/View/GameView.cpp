/*
 * Draws the quiz screen by scaling its elements between 0 and full size with tweens; hiding never
 * deactivates an object. Init sets up a question and clears what the last one left, and the Show
 * and Hide methods then follow the presenter's verdicts. Button clicks go out through subjects,
 * except the sound button, which plays the current clip here. Pulses run without end, so an
 * element's running tweens are killed before it is hidden.
 */
#include "app/scenes/game/View/GameView.h"

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"

namespace zorp::Scene::Game::View {

using Tf = platform::engine::Transform;
using platform::tween::Ease;
using platform::tween::LoopType;
using platform::tween::Tweens;

namespace {

constexpr float kTweenSeconds = 0.2f;
constexpr float kPulseSeconds = 1.0f;

// Passes null through, so callers can hand over an unset element and leave the check to the tween
// helpers.
Tf* TransformOf(const platform::engine::Component* component) {
    return component ? component->Transform() : nullptr;
}

// Scale up with a bounce, then breathe to `pulse` and back for as long as it shows.
void PopInAndPulse(Tf* transform, float pulse, float delay = 0.0f) {
    if (!transform) return;
    // An older endless pulse or a shrink would otherwise go on writing the same scale as the new
    // tween.
    Tweens::Kill(transform);
    Tweens::Scale(transform, 1.0f, kTweenSeconds)
        .SetDelay(delay)
        .SetEase(Ease::OutBack)
        .OnComplete([handle = platform::engine::Handle<Tf>(transform), pulse] {
            if (!handle) return;
            // With pulse 1.2 the scale goes from 1.0 to 1.2 in one second and back in the next; -1
            // repeats this until a Kill on the transform.
            Tweens::Scale(handle.Get(), pulse, kPulseSeconds)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo);
        });
}

void ShrinkAway(Tf* transform) {
    if (!transform) return;
    Tweens::Kill(transform);
    Tweens::Scale(transform, 0.0f, kTweenSeconds).SetEase(Ease::InExpo);
}

}  // namespace

void GameView::Awake() {
    _audio = GameObject()->GetComponent<platform::media::AudioSource>();
    // The feedback clips need a source to play through, so one is added when the object has none.
    if (!_audio) _audio = GameObject()->AddComponent<platform::media::AudioSource>();
}

void GameView::Start() {
    for (auto* feedback : {rightFeedback.Get(), wrongFeedback.Get()}) {
        if (!feedback) continue;
        feedback->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        feedback->SetLocalScale(glm::vec3(0.0f));
    }
    for (Tf* t : {TransformOf(nextButton.Get()), TransformOf(questionText.Get()),
                  TransformOf(soundButton.Get()), TransformOf(questionImage.Get())}) {
        if (t) t->SetLocalScale(glm::vec3(0.0f));
    }
    if (soundButton) {
        soundButton->OnClick()
            .Subscribe([this] {
                // The camera is looked up at each click, so the clip sounds where the camera is
                // then, or at the origin without a main camera.
                platform::engine::Camera* camera = platform::engine::Camera::Main();
                if (_sound) {
                    platform::media::AudioSource::PlayClipAtPoint(
                        _sound, camera ? camera->Transform()->Position() : glm::vec3(0.0f));
                }
            })
            .AddTo(subscriptions_);
    }
    if (nextButton) {
        nextButton->OnClick()
            .Subscribe([this] { _nextLevel.OnNext(platform::rx::Unit{}); })
            .AddTo(subscriptions_);
    }
    if (exitButton) {
        exitButton->OnClick().Subscribe([this] { _loadScene.OnNext("Home"); }).AddTo(subscriptions_);
    }
}

void GameView::OnDestroy() {
    subscriptions_.Dispose();
}

void GameView::Init(const std::string& title, std::shared_ptr<platform::media::AudioClip> clip,
                    std::shared_ptr<platform::engine::Sprite> sprite) {
    SetQuestionText(title);
    SetSoundButton(std::move(clip));
    SetQuestionImage(std::move(sprite));
    HideNextButton();
    HideFeedback();
}

// The old text vanishes at once and the new one waits 0.2 s, the time the other elements take to
// shrink, then reaches full size at 0.4 s.
void GameView::SetQuestionText(const std::string& title) {
    if (!questionText) return;
    questionText->SetTerm(title);
    Tf* t = questionText->Transform();
    Tweens::Kill(t);
    t->SetLocalScale(glm::vec3(0.0f));
    Tweens::Scale(t, 1.0f, kTweenSeconds).SetDelay(kTweenSeconds).SetEase(Ease::OutBack);
}

void GameView::SetSoundButton(std::shared_ptr<platform::media::AudioClip> clip) {
    if (clip) {
        _sound = std::move(clip);
        PopInAndPulse(TransformOf(soundButton.Get()), 1.2f);
    } else {
        // Dropped at once, so a click while the button is still shrinking plays nothing.
        _sound.reset();
        ShrinkAway(TransformOf(soundButton.Get()));
    }
}

void GameView::SetQuestionImage(std::shared_ptr<platform::engine::Sprite> sprite) {
    if (!questionImage) return;
    if (sprite) {
        questionImage->SetSprite(std::move(sprite));
        PopInAndPulse(questionImage->Transform(), 1.2f);
        return;
    }
    Tf* t = questionImage->Transform();
    Tweens::Kill(t);
    // The sprite is cleared only at the end, which keeps the picture visible while it shrinks.
    Tweens::Scale(t, 0.0f, kTweenSeconds).SetEase(Ease::InExpo).OnComplete([image = questionImage] {
        if (image) image->SetSprite(nullptr);
    });
}

void GameView::ShowNextButton() {
    PopInAndPulse(TransformOf(nextButton.Get()), 1.2f);
}

void GameView::HideNextButton() {
    ShrinkAway(TransformOf(nextButton.Get()));
}

void GameView::ShowRightFeedback() {
    HideFeedback();
    if (Tf* t = TransformOf(rightFeedback.Get())) {
        // The delay lets the 0.2 s shrink begun by HideFeedback end first. Nothing kills that
        // shrink here, so without the delay both tweens would write the scale together.
        Tweens::Scale(t, 1.0f, kTweenSeconds)
            .SetDelay(kTweenSeconds)
            .SetEase(Ease::OutBack)
            .OnComplete([handle = platform::engine::Handle<Tf>(t)] {
                if (!handle) return;
                // Sways between upright and -10 degrees, one second each way, until HideFeedback
                // kills it.
                Tweens::LocalRotate(handle.Get(), {0.0f, 0.0f, -10.0f}, kPulseSeconds)
                    .SetEase(Ease::InOutSine)
                    .SetLoops(-1, LoopType::Yoyo);
            });
    }
    if (_audio && rightClip) _audio->PlayOneShot(rightClip);
}

void GameView::ShowWrongFeedback() {
    HideFeedback();
    PopInAndPulse(TransformOf(wrongFeedback.Get()), 1.1f, kTweenSeconds);
    if (_audio && wrongClip) _audio->PlayOneShot(wrongClip);
}

void GameView::HideFeedback() {
    if (Tf* t = TransformOf(rightFeedback.Get())) {
        // Must come before the two tweens below, or it would kill them too. The sway may stop at
        // any angle, so the rotation is brought back to 0 for the next show.
        Tweens::Kill(t);
        Tweens::LocalRotate(t, {0.0f, 0.0f, 0.0f}, kTweenSeconds);
        Tweens::Scale(t, 0.0f, kTweenSeconds).SetEase(Ease::InExpo);
    }
    ShrinkAway(TransformOf(wrongFeedback.Get()));
}

}  // namespace zorp::Scene::Game::View
