/*
 * Works on the pages of a container through handles: one method gathers them, and the others set
 * their slide directions and switch which one is visible. A page destroyed since it was collected
 * leaves its handle empty and is skipped.
 */
#include "app/helpers/PageStack.h"

#include <string>

#include "platform/engine/GameObject.h"

namespace zorp::Project::Helper {

namespace engine = platform::engine;
namespace ui = platform::ui;

PageStack::Pages PageStack::Collect(engine::Transform* container) {
    Pages pages;
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        if (auto* page = child->GetComponent<ui::UIView>()) {
            pages.emplace_back(page);
            // The size is read after the append, so numbering starts at 1 and counts only children
            // with a UIView.
            child->SetName("Page - " + std::to_string(pages.size()));
        }
    }
    return pages;
}

void PageStack::SetDirection(const Pages& pages, ui::MoveDirection show, ui::MoveDirection hide) {
    for (const auto& handle : pages) {
        if (ui::UIView* page = handle.Get()) {
            page->SetShowDirection(show);
            page->SetHideDirection(hide);
        }
    }
}

void PageStack::ShowOnly(const Pages& pages, int index, bool instantAction) {
    for (const auto& handle : pages) {
        ui::UIView* page = handle.Get();
        if (!page) continue;
        // The position counts every sibling, including those without a UIView: index 3 selects the
        // third child.
        if (page->Transform()->GetSiblingIndex() + 1 == index) {
            page->Show(instantAction);
        } else {
            page->Hide(instantAction);
        }
    }
}

}  // namespace zorp::Project::Helper
