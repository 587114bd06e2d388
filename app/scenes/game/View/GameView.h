/*
 * Declares the quiz screen that GamePresenter drives. Calls come in through Init and the Show and
 * Hide methods, and clicks go out through two observables, so the view holds no quiz rules and
 * knows no answer. The only question state it keeps is the current sound, which the sound button
 * plays.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Localize.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"

namespace zorp::Scene::Game::View {

// The quiz screen: the question (text, optional sound button and picture), the right and wrong
// feedback with their clips, the next and exit buttons.
class GameView : public platform::engine::Behaviour {
  public:
    // Carries the name of the scene to go to; GamePresenter turns it into a ChangeSceneSignal.
    platform::rx::Observable<std::string> OnLoadScene() const { return _loadScene.AsObservable(); }
    platform::rx::Observable<platform::rx::Unit> OnNextLevel() const { return _nextLevel.AsObservable(); }

    // The title is a localization term, not the text to show. A null clip or sprite hides that
    // element.
    void Init(const std::string& title, std::shared_ptr<platform::media::AudioClip> clip,
              std::shared_ptr<platform::engine::Sprite> sprite);
    void SetQuestionText(const std::string& title);
    void SetSoundButton(std::shared_ptr<platform::media::AudioClip> clip);
    void SetQuestionImage(std::shared_ptr<platform::engine::Sprite> sprite);
    void ShowNextButton();
    void HideNextButton();
    void ShowRightFeedback();
    void ShowWrongFeedback();
    void HideFeedback();

    // The elements are assigned from outside. The buttons must be set before Start, which connects
    // their clicks once; an unset element is skipped.
    platform::engine::Handle<platform::ui::Localize> questionText;
    platform::engine::Handle<platform::ui::Image> questionImage;
    platform::engine::Handle<platform::ui::UIButton> soundButton;
    platform::engine::Handle<platform::ui::UIButton> nextButton;
    platform::engine::Handle<platform::ui::UIButton> exitButton;
    platform::engine::Handle<platform::ui::RectTransform> rightFeedback;
    platform::engine::Handle<platform::ui::RectTransform> wrongFeedback;
    platform::engine::Handle<platform::ui::Image> background;
    // Without its clip a verdict is still shown, only silently.
    std::shared_ptr<platform::media::AudioClip> rightClip;
    std::shared_ptr<platform::media::AudioClip> wrongClip;

    // Null while the question has no sound. The reference is to the member, so it follows the next
    // question.
    const std::shared_ptr<platform::media::AudioClip>& CurrentSound() const { return _sound; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Subject<std::string> _loadScene;
    platform::rx::Subject<platform::rx::Unit> _nextLevel;
    platform::engine::Handle<platform::media::AudioSource> _audio;
    std::shared_ptr<platform::media::AudioClip> _sound;
    platform::rx::CompositeDisposable subscriptions_;
};

}  // namespace zorp::Scene::Game::View
