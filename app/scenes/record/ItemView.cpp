/*
 * Maps the toggles under itemContainer to page numbers and handles selecting, centring, marking
 * and locking them. Awake builds the map, Start subscribes to the clicks using it, and the
 * page-based methods look items up in it, so they find nothing before Awake. A click leaves
 * through _itemSelected, while changes coming in from outside are set silently.
 */
#include "app/scenes/record/ItemView.h"

#include <string>

#include "app/scenes/record/ScrollRectHelper.h"
#include "platform/async/Task.h"
#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/ToggleGroup.h"

namespace zorp::Scene::Record::View {

namespace engine = platform::engine;
namespace ui = platform::ui;

namespace {

// Takes a handle rather than a pointer because the view may be destroyed while the coroutine waits
// for the next frame. The target is null when the page has no item or its transform is not a
// RectTransform.
platform::async::Task<void> CenterNextFrame(engine::Handle<ItemView> view, int page, bool instantAction) {
    co_await platform::async::NextFrame();
    ItemView* list = view.Get();
    if (!list) co_return;
    ui::Toggle* item = list->Item(page);
    auto* target = item ? dynamic_cast<ui::RectTransform*>(item->Transform()) : nullptr;
    Component::ScrollRectHelper::CenterTarget(list->scrollRect.Get(), target,
                                              instantAction ? 0.0f : ItemView::CenterDuration);
}

// Searches direct children only and returns the first match, or null when the parent is null or no
// name matches.
engine::GameObject* Child(engine::Transform* parent, const std::string& name) {
    for (int i = 0; parent && i < parent->ChildCount(); ++i) {
        if (parent->GetChild(i)->GameObject()->Name() == name) return parent->GetChild(i)->GameObject();
    }
    return nullptr;
}

}  // namespace

void ItemView::Awake() {
    _dictionary.clear();
    engine::Transform* container = itemContainer.Get();
    int page = 0;
    for (int i = 0; container && i < container->ChildCount(); ++i) {
        // The number rises only for children that have a Toggle: for toggle, plain object, toggle
        // the pages are 1 and 2. InitChildren counts the same way, so labels and page numbers
        // agree.
        if (auto* toggle = container->GetChild(i)->GameObject()->GetComponent<ui::Toggle>())
            _dictionary.emplace_back(toggle, ++page);
    }
}

void ItemView::Start() {
    for (const auto& [handle, page] : _dictionary) {
        if (ui::Toggle* toggle = handle.Get()) {
            // A plain copy, since a lambda cannot capture a structured binding before C++20.
            const int number = page;
            toggle->OnClickedOn().Subscribe([this, number] { _itemSelected.OnNext(number); }).AddTo(_clicks);
        }
    }
}

void ItemView::OnDestroy() {
    _clicks.Dispose();
}

ui::Toggle* ItemView::Item(int page) const {
    for (const auto& [handle, number] : _dictionary) {
        if (number == page) return handle.Get();
    }
    return nullptr;
}

void ItemView::SelectItem(int page) {
    ui::Toggle* toggle = Item(page);
    // Switching on without notifying keeps a page change that came from the model from being
    // reported back as a user's selection.
    if (toggle && !toggle->IsOn()) toggle->SetIsOnWithoutNotify(true);
}

void ItemView::CenterItem(int page, bool instantAction) {
    // The task is detached, so two quick calls each run their own scroll one frame later.
    CenterNextFrame(engine::Handle<ItemView>(this), page, instantAction).Forget();
}

void ItemView::UpdateRecordedFlag(int page, bool recorded) {
    ui::Toggle* toggle = Item(page);
    // An unknown page or an item without a "Recorded" child is ignored.
    if (engine::GameObject* mark = toggle ? Child(toggle->Transform(), "Recorded") : nullptr)
        mark->SetActive(recorded);
}

void ItemView::ToggleInteractable(bool value) {
    ui::UIView* view = uiView.Get();
    auto* group = view ? view->GetComponent<ui::CanvasGroup>() : nullptr;
    if (!group) return;
    group->SetInteractable(value);
    // Raycasts are switched together with interactability, so a locked list does not catch pointer
    // input either.
    group->SetBlocksRaycasts(value);
}

void ItemView::InitChildren() {
    engine::Transform* container = itemContainer.Get();
    if (!container) return;
    auto* group = container->GameObject()->GetComponent<ui::ToggleGroup>();
    int n = 0;
    for (int i = 0; i < container->ChildCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->GameObject();
        auto* toggle = child->GetComponent<ui::Toggle>();
        if (!toggle) continue;
        ++n;
        child->SetName("RecordItem #" + std::to_string(n));
        for (auto* text : child->GetComponentsInChildren<ui::Text>(true)) text->SetText(std::to_string(n));
        toggle->SetGroup(group);
        if (engine::GameObject* mark = Child(child->Transform(), "Recorded")) mark->SetActive(false);
        // Only the first item starts switched on, matching the model's initial CurrentPage of 1.
        toggle->SetIsOnWithoutNotify(n == 1);
    }
}

}  // namespace zorp::Scene::Record::View
