#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Record::View {

// The pager: one sliding page view per page under pageContainer and, under modelContainer, each
// page's model object, shown once its page has slid in; previous and next buttons.
class PageView : public platform::engine::Behaviour {
  public:
    static constexpr float ModelDelay = 0.4f;

    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::UIView> buttonView;
    platform::engine::Handle<platform::ui::Button> previousButton;
    platform::engine::Handle<platform::ui::Button> nextButton;
    platform::engine::Handle<platform::engine::Transform> pageContainer;
    platform::engine::Handle<platform::engine::Transform> modelContainer;

    void SetPreviousPageDirection();
    void SetNextPageDirection();
    // Shows page `index` (1-based) and hides the others, then shows its model 0.4 s later on the
    // unscaled clock. A later change, or the view's end, cancels a model call still waiting.
    void ChangeView(int index, bool instantAction);
    // The model of page `index` active, every other one inactive (-1 hides them all).
    void ShowModel(int index);
    // The previous button's image shows iff there is an earlier page, the next one's iff a later one.
    void UpdateButtonInteractable(int currentPage, int totalPages);
    void ToggleInteractable(bool value);
    // Authoring: names the pages and gives each its "Chinese" term.
    void InitChildren();

    const std::vector<platform::engine::Handle<platform::ui::UIView>>& Pages() const { return _pages; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void SetDirection(platform::ui::MoveDirection show, platform::ui::MoveDirection hide);

    std::vector<platform::engine::Handle<platform::ui::UIView>> _pages;
    platform::tween::Tween _showModel;
};

}  // namespace zorp::Scene::Record::View
