#pragma once

#include <memory>
#include <vector>

#include "app/core/IPageView.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Read::Page {

// The Read scene's pages (the direct children of pageContainer, in page order) and the player of
// the reader's recordings.
class ReadPageView : public platform::engine::Behaviour, public Core::IPageView {
  public:
    platform::engine::Handle<platform::engine::Transform> pageContainer;
    // Set by the scene data, or added to the view's own object when it is created.
    platform::engine::Handle<platform::media::AudioSource> _voicePlayer;

    int TotalPages() const override;
    void SetPreviousPageDirection() override;
    void SetNextPageDirection() override;
    void ChangeView(int index, bool instantAction) override;
    void StopVoice();
    // Stops the player, puts `clip` on it (none is allowed) and starts it.
    void PlayVoice(std::shared_ptr<platform::media::AudioClip> clip);

    const std::vector<platform::engine::Handle<platform::ui::UIView>>& Pages() const { return _pages; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SetDirection(platform::ui::MoveDirection show, platform::ui::MoveDirection hide);

    std::vector<platform::engine::Handle<platform::ui::UIView>> _pages;
};

}  // namespace zorp::Scene::Read::Page
