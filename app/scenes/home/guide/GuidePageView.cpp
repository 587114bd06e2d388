/*
 * Shows one page of a set at a time and keeps the page label and the two turn buttons in step with
 * it. Awake gathers the views under the container and shows page 1 at once; the buttons, wired in
 * Start, then move the page number and set the slide directions before GotoPage shows and hides
 * the views. Pages are found by name, not by their place in the container, so the page names must
 * run from P1 up to the number of views.
 */
#include "app/scenes/home/guide/GuidePageView.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Localize.h"

namespace zorp::Scene::Home::Guide {

using platform::ui::UIView;

bool GuidePageView::NameHasPageId(std::string_view objectName, std::string_view pageId) {
    // An empty id would be found in every name, so it is refused first.
    if (pageId.empty()) return false;
    // The cast is needed because std::isalnum is undefined for negative char values, which bytes
    // outside ASCII may have.
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // A failed hit does not end the search: for "P1" in "P10-P1" the hit at 0 is followed by a
    // digit and dropped, while the one at 4 ends the name and counts.
    for (std::size_t at = objectName.find(pageId); at != std::string_view::npos;
         at = objectName.find(pageId, at + 1)) {
        const std::size_t end = at + pageId.size();
        const bool startsToken = at == 0 || !alnum(objectName[at - 1]);
        const bool endsToken = end == objectName.size() || !alnum(objectName[end]);
        if (startsToken && endsToken) return true;
    }
    return false;
}

void GuidePageView::Awake() {
    _views.clear();
    if (pageContainer) {
        platform::engine::Transform* container = pageContainer.Get();
        for (int i = 0; i < container->ChildCount(); ++i) {
            auto* view = container->GetChild(i)->GameObject()->GetComponent<UIView>();
            if (!view) continue;
            _views.emplace_back(view);
            // A page fully shown lets touches through to what lies under it.
            platform::engine::Handle<UIView> page = view;
            view->ShowBehavior()
                .OnFinished()
                .Subscribe([page] {
                    if (!page) return;
                    auto* group = page->GetComponent<platform::ui::CanvasGroup>();
                    if (!group) group = page->GameObject()->AddComponent<platform::ui::CanvasGroup>();
                    group->SetBlocksRaycasts(false);
                })
                .AddTo(_subscriptions);
        }
    }
    _currentPage = 1;
    _totalPages = static_cast<int>(_views.size());
    GotoPage(true);
}

void GuidePageView::Start() {
    if (previousButton) {
        previousButton->OnClickAsObservable().Subscribe([this] { PreviousPage(); }).AddTo(_subscriptions);
    }
    if (nextButton) nextButton->OnClickAsObservable().Subscribe([this] { NextPage(); }).AddTo(_subscriptions);
}

void GuidePageView::NextPage() {
    for (auto& view : _views) {
        if (!view) continue;
        view->SetHideDirection(platform::ui::MoveDirection::Left);
        view->SetShowDirection(platform::ui::MoveDirection::Right);
    }
    // With 3 pages, going on from page 3 gives 4, clamped back to 3. With none, the upper bound is
    // raised to 1, because std::clamp needs a low bound no greater than the high one.
    _currentPage = std::clamp(_currentPage + 1, 1, std::max(1, _totalPages));
    platform::engine::Log::Info("NextPage: " + std::to_string(_currentPage));
    GotoPage(false);
}

void GuidePageView::PreviousPage() {
    for (auto& view : _views) {
        if (!view) continue;
        view->SetHideDirection(platform::ui::MoveDirection::Right);
        view->SetShowDirection(platform::ui::MoveDirection::Left);
    }
    _currentPage = std::clamp(_currentPage - 1, 1, std::max(1, _totalPages));
    platform::engine::Log::Info("PreviousPage: " + std::to_string(_currentPage));
    GotoPage(false);
}

void GuidePageView::GotoPage(bool instantAction) {
    const std::string id = "P" + std::to_string(_currentPage);
    for (auto& view : _views) {
        if (!view) continue;
        if (NameHasPageId(view->GameObject()->Name(), id)) {
            view->Show(instantAction);
        } else {
            view->Hide(instantAction);
        }
    }
    if (paramsManagers) {
        // The numbers are set before the label is localized again, so its text can use the new
        // ones.
        paramsManagers->SetParameterValue(kCurrentPageParameter, std::to_string(_currentPage), false);
        paramsManagers->SetParameterValue(kTotalPagesParameter, std::to_string(_totalPages), false);
    }
    if (pageLabel) {
        if (auto* localize = pageLabel->GetComponent<platform::ui::Localize>()) localize->OnLocalize();
    }
    // With no pages the number is 1 and the total 0, so both buttons are off.
    if (previousButton) previousButton->SetInteractable(_currentPage > 1);
    if (nextButton) nextButton->SetInteractable(_currentPage < _totalPages);
}

}  // namespace zorp::Scene::Home::Guide
