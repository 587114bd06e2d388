/*
 * Switches between sliding pages and shows the matching model object after a delay. Awake collects
 * the page views that SetDirection and ChangeView work on, so both need it to have run. Callers
 * choose the direction first and then change the page, because the slide uses the direction set at
 * that moment. A single stored delayed call carries the model part, and OnDestroy kills it.
 */
#include "app/scenes/record/PageView.h"

#include <string>

#include "app/helpers/PageStack.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Localize.h"

namespace zorp::Scene::Record::View {

namespace engine = platform::engine;
namespace ui = platform::ui;

void PageView::Awake() {
    _pages = Project::Helper::PageStack::Collect(pageContainer.Get());
}

void PageView::Start() {
    ShowModel(-1);
}

void PageView::OnDestroy() {
    _showModel.Kill();
}

void PageView::SetDirection(ui::MoveDirection show, ui::MoveDirection hide) {
    Project::Helper::PageStack::SetDirection(_pages, show, hide);
}

void PageView::SetPreviousPageDirection() {
    // The arriving page uses Left and the leaving one Right, so both travel the same way across
    // the screen; the next direction mirrors this.
    SetDirection(ui::MoveDirection::Left, ui::MoveDirection::Right);
}

void PageView::SetNextPageDirection() {
    SetDirection(ui::MoveDirection::Right, ui::MoveDirection::Left);
}

void PageView::ChangeView(int index, bool instantAction) {
    // The models are hidden at once, so the old page's model does not stay visible during the
    // slide.
    ShowModel(-1);
    Project::Helper::PageStack::ShowOnly(_pages, index, instantAction);
    // Only the latest change may show its model: an older call would show the wrong page's.
    _showModel.Kill();
    // The delayed call holds a handle and checks it, so it does nothing if the view no longer
    // exists when it fires.
    const engine::Handle<PageView> self(this);
    _showModel = platform::tween::Tweens::DelayedCall(
        ModelDelay,
        [self, index] {
            if (PageView* view = self.Get()) view->ShowModel(index);
        },
        platform::tween::UpdateType::Unscaled);
    _showModel.SetTarget(this);
}

void PageView::ShowModel(int index) {
    engine::Transform* container = modelContainer.Get();
    // Children are counted from 0 and pages from 1: index 3 activates child 2, and -1 matches no
    // child.
    for (int i = 0; container && i < container->ChildCount(); ++i)
        container->GetChild(i)->GameObject()->SetActive(i + 1 == index);
}

void PageView::UpdateButtonInteractable(int currentPage, int totalPages) {
    // On page 1 of 13 only the next image is enabled, on page 13 only the previous one; with a
    // single page both are off.
    if (ui::Button* button = previousButton.Get(); button && button->TargetGraphic())
        button->TargetGraphic()->SetEnabled(currentPage > 1);
    if (ui::Button* button = nextButton.Get(); button && button->TargetGraphic())
        button->TargetGraphic()->SetEnabled(currentPage < totalPages);
}

void PageView::ToggleInteractable(bool value) {
    // Pages and buttons have separate views, so both groups are switched; a missing view or
    // CanvasGroup is skipped without affecting the other.
    for (const auto* handle : {&uiView, &buttonView}) {
        ui::UIView* view = handle->Get();
        auto* group = view ? view->GetComponent<ui::CanvasGroup>() : nullptr;
        if (!group) continue;
        group->SetInteractable(value);
        group->SetBlocksRaycasts(value);
    }
}

void PageView::InitChildren() {
    engine::Transform* container = pageContainer.Get();
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::Transform* page = container->GetChild(i);
        const std::string n = std::to_string(i + 1);
        page->GameObject()->SetName("RecordPage #" + n);
        for (int c = 0; c < page->ChildCount(); ++c) {
            engine::GameObject* child = page->GetChild(c)->GameObject();
            if (child->Name() == "Chinese") {
                auto* localize = child->GetComponent<ui::Localize>();
                if (!localize) localize = child->AddComponent<ui::Localize>();
                // The term follows the page's position: the third child gets "record/page/3".
                // Reordering the pages therefore requires running this again.
                localize->SetTerm("record/page/" + n);
                child->SetActive(false);
            } else if (child->Name() == "English") {
                child->SetActive(false);
            }
        }
    }
}

}  // namespace zorp::Scene::Record::View
