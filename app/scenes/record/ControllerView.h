#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Observable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record::View {

// The record and play controls, the page label and the seconds left of a recording.
class ControllerView : public platform::engine::Behaviour {
  public:
    static constexpr const char* TotalPagesParameter = "TotalPages";
    static constexpr const char* CurrentPageParameter = "CurrentPage";

    platform::engine::Handle<platform::ui::UIView> uiView;
    // Each has the children "Background" (the off look) and "Checkmark" (the on look).
    platform::engine::Handle<platform::ui::Toggle> recordToggle;
    platform::engine::Handle<platform::ui::Toggle> playToggle;
    platform::engine::Handle<platform::ui::Text> pageLabel;
    platform::engine::Handle<platform::ui::CanvasGroup> timeDisplay;

    // Once a playback has ended, by itself or by StopPlay.
    platform::rx::Observable<platform::rx::Unit> OnPlayCompleted() const {
        return _playCompleted.AsObservable();
    }

    void UpdateTotalPagesText(int page);
    void UpdateCurrentPageText(int page);
    void UpdateRecordToggle(bool recording);
    void UpdatePlayToggle(bool playing);
    void ToggleTimeDisplay(bool value);
    void UpdateTimeLabel(int time);
    // Plays the clip and reports the end once its length has passed on the frame clock.
    void StartPlay(std::shared_ptr<platform::media::AudioClip> clip);
    void StopPlay();

    platform::media::AudioSource* AudioSource() const { return _audioSource.Get(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static void ShowLook(platform::ui::Toggle* toggle, bool on);

    platform::rx::Subject<platform::rx::Unit> _playCompleted;
    platform::engine::Handle<platform::media::AudioSource> _audioSource;
    platform::engine::Handle<platform::ui::LocalizationParamsManager> _paramsManager;
    platform::engine::Handle<platform::ui::Text> _timeLabel;
    platform::tween::Tween _playback;
};

}  // namespace zorp::Scene::Record::View
