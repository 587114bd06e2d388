/*
 * Shows the state of recording and playback and plays a take on its own audio source. Awake looks
 * up the source and the text parts; until then the label updates do nothing. StartPlay times the
 * end of a clip with a delayed call and StopPlay ends it early, and both report through the same
 * completion stream.
 */
#include "app/scenes/record/ControllerView.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

namespace zorp::Scene::Record::View {

namespace engine = platform::engine;
namespace ui = platform::ui;

void ControllerView::Awake() {
    _audioSource = GetComponent<platform::media::AudioSource>();
    if (auto* source = _audioSource.Get()) {
        source->SetLoop(false);
        source->SetPlayOnAwake(false);
    }
    if (ui::Text* label = pageLabel.Get())
        _paramsManager = label->GetComponent<ui::LocalizationParamsManager>();
    if (ui::CanvasGroup* display = timeDisplay.Get())
        _timeLabel = display->GetComponentInChildren<ui::Text>(true);
}

void ControllerView::OnDestroy() {
    _playback.Kill();
}

void ControllerView::UpdateTotalPagesText(int page) {
    if (auto* params = _paramsManager.Get())
        params->SetParameterValue(TotalPagesParameter, std::to_string(page), true);
}

void ControllerView::UpdateCurrentPageText(int page) {
    if (auto* params = _paramsManager.Get())
        params->SetParameterValue(CurrentPageParameter, std::to_string(page), true);
}

void ControllerView::ShowLook(ui::Toggle* toggle, bool on) {
    if (!toggle) return;
    engine::Transform* own = toggle->Transform();
    for (int i = 0; i < own->ChildCount(); ++i) {
        engine::GameObject* child = own->GetChild(i)->GameObject();
        // The looks are found by name among the direct children, and exactly one of the two is
        // active; renaming a child leaves it unswitched.
        if (child->Name() == "Background") child->SetActive(!on);
        if (child->Name() == "Checkmark") child->SetActive(on);
    }
}

void ControllerView::UpdateRecordToggle(bool recording) {
    ShowLook(recordToggle.Get(), recording);
}

void ControllerView::UpdatePlayToggle(bool playing) {
    ShowLook(playToggle.Get(), playing);
}

void ControllerView::ToggleTimeDisplay(bool value) {
    // Only the alpha changes, so the object stays active and its label can still be updated while
    // unseen.
    if (ui::CanvasGroup* display = timeDisplay.Get()) display->SetAlpha(value ? 1.0f : 0.0f);
}

void ControllerView::UpdateTimeLabel(int time) {
    if (ui::Text* label = _timeLabel.Get()) label->SetText(std::to_string(time));
}

void ControllerView::StartPlay(std::shared_ptr<platform::media::AudioClip> clip) {
    // Ends the wait for an earlier clip. Otherwise a 5 s clip replaced after 3 s would report its
    // end 2 s into the new one.
    _playback.Kill();
    platform::media::AudioSource* source = _audioSource.Get();
    // Read before the clip is moved into the source; no clip counts as length 0.
    const float length = clip ? clip->Length() : 0.0f;
    if (source) {
        source->SetClip(std::move(clip));
        source->Play();
    }
    const engine::Handle<ControllerView> self(this);
    _playback = platform::tween::Tweens::DelayedCall(
        length,
        [self] {
            if (ControllerView* view = self.Get()) view->_playCompleted.OnNext();
        },
        platform::tween::UpdateType::Scaled);
    _playback.SetTarget(this);
}

void ControllerView::StopPlay() {
    // Killed first so that the end is reported once, by the line below. That report also comes
    // when nothing was playing, so listeners have to allow for it.
    _playback.Kill();
    if (auto* source = _audioSource.Get()) source->Stop();
    _playCompleted.OnNext();
}

}  // namespace zorp::Scene::Record::View
