/*
 * Looks after the book's page views and the one player of recordings. Awake collects the pages
 * under pageContainer once, and the direction and page calls then pass that same list to
 * PageStack, so they have pages to work on only after Awake. Playback goes through a handle, so
 * voice calls without a player do nothing.
 */
#include "app/scenes/read/ReadPageView.h"

#include "app/helpers/PageStack.h"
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
    _pages = Project::Helper::PageStack::Collect(pageContainer.Get());
}

void ReadPageView::OnDestroy() {
    StopVoice();
}

int ReadPageView::TotalPages() const {
    const engine::Transform* container = pageContainer.Get();
    // Counts the container's children, not _pages, so the number is right even before Awake; no
    // container gives 0.
    return container ? container->ChildCount() : 0;
}

void ReadPageView::SetDirection(ui::MoveDirection show, ui::MoveDirection hide) {
    Project::Helper::PageStack::SetDirection(_pages, show, hide);
}

void ReadPageView::SetPreviousPageDirection() {
    SetDirection(ui::MoveDirection::Left, ui::MoveDirection::Right);
}

void ReadPageView::SetNextPageDirection() {
    SetDirection(ui::MoveDirection::Right, ui::MoveDirection::Left);
}

void ReadPageView::ChangeView(int index, bool instantAction) {
    Project::Helper::PageStack::ShowOnly(_pages, index, instantAction);
}

void ReadPageView::StopVoice() {
    if (auto* player = _voicePlayer.Get()) player->Stop();
}

void ReadPageView::PlayVoice(std::shared_ptr<platform::media::AudioClip> clip) {
    auto* player = _voicePlayer.Get();
    if (!player) return;
    // The old take is stopped before its clip is replaced.
    player->Stop();
    player->SetClip(std::move(clip));
    player->Play();
}

}  // namespace zorp::Scene::Read::Page
