/*
 * Shows and hides the quiz's finish view, plays its object's clip on each Show if there is one,
 * and passes clicks on the again button to OnResetGame subscribers until the view is destroyed.
 */
#include "app/scenes/game/View/FinishView.h"

#include "platform/engine/GameObject.h"

namespace zorp::Scene::Game::View {

void FinishView::Awake() {
    audio = GameObject()->GetComponent<platform::media::AudioSource>();
}

void FinishView::Start() {
    if (againButton) {
        againButton->OnClick()
            .Subscribe([this] { _resetGame.OnNext(platform::rx::Unit{}); })
            .AddTo(subscriptions_);
    }
}

void FinishView::OnDestroy() {
    subscriptions_.Dispose();
}

void FinishView::Show() {
    if (element) element->Show();
    if (audio && audio->Clip()) audio->Play();
}

void FinishView::Hide() {
    if (element) element->Hide();
}

}  // namespace zorp::Scene::Game::View
