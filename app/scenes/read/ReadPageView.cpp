#include "app/scenes/read/ReadPageView.h"

#include <string>

#include "platform/engine/GameObject.h"

namespace zorp::Scene::Read::Page {

namespace engine = platform::engine;
namespace ui = platform::ui;

void ReadPageView::Awake() {
    if (!_voicePlayer) _voicePlayer = GameObject()->AddComponent<platform::media::AudioSource>();
    if (auto* player = _voicePlayer.Get()) {
        player->SetPlayOnAwake(false);
        player->SetLoop(false);
        player->SetClip(nullptr);
    }
    _pages.clear();
    engine::Transform* container = pageContainer.Get();
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        if (auto* page = child->GetComponent<ui::UIView>()) {
            _pages.emplace_back(page);
            child->SetName("Page - " + std::to_string(_pages.size()));
        }
    }
}

void ReadPageView::OnDestroy() {
    StopVoice();
}

int ReadPageView::TotalPages() const {
    const engine::Transform* container = pageContainer.Get();
    return container ? container->ChildCount() : 0;
}

void ReadPageView::SetDirection(ui::MoveDirection show, ui::MoveDirection hide) {
    for (const auto& handle : _pages) {
        if (ui::UIView* page = handle.Get()) {
            page->SetShowDirection(show);
            page->SetHideDirection(hide);
        }
    }
}

void ReadPageView::SetPreviousPageDirection() {
    SetDirection(ui::MoveDirection::Left, ui::MoveDirection::Right);
}

void ReadPageView::SetNextPageDirection() {
    SetDirection(ui::MoveDirection::Right, ui::MoveDirection::Left);
}

void ReadPageView::ChangeView(int index, bool instantAction) {
    for (const auto& handle : _pages) {
        ui::UIView* page = handle.Get();
        if (!page) continue;
        if (page->Transform()->GetSiblingIndex() + 1 == index) {
            page->Show(instantAction);
        } else {
            page->Hide(instantAction);
        }
    }
}

void ReadPageView::StopVoice() {
    if (auto* player = _voicePlayer.Get()) player->Stop();
}

void ReadPageView::PlayVoice(std::shared_ptr<platform::media::AudioClip> clip) {
    auto* player = _voicePlayer.Get();
    if (!player) return;
    player->Stop();
    player->SetClip(std::move(clip));
    player->Play();
}

}  // namespace zorp::Scene::Read::Page
