/*
 * Shows and hides a panel by switching alpha, interaction and raycast blocking together on a
 * CanvasGroup, which is found or added on first use and then kept.
 */
#include "app/scenes/home/BasePanel.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace zorp::Scene::Home {

void BasePanel::Awake() {
    Group();
}

platform::ui::CanvasGroup* BasePanel::Group() {
    // A host may show or hide a nested panel before that panel's own Awake has run.
    if (!_canvasGroup) {
        auto* group = GetComponent<platform::ui::CanvasGroup>();
        if (!group) group = GameObject()->AddComponent<platform::ui::CanvasGroup>();
        _canvasGroup = group;
    }
    return _canvasGroup.Get();
}

void BasePanel::Show() {
    if (auto* group = Group()) {
        group->SetAlpha(1.0f);
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
}

void BasePanel::Hide() {
    if (auto* group = Group()) {
        group->SetAlpha(0.0f);
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
}

// Reads the handle directly, because a const check must not add a component; a panel whose group
// was never fetched counts as hidden.
bool BasePanel::IsShown() const {
    const auto* group = _canvasGroup.Get();
    return group && group->Alpha() > 0.0f && group->BlocksRaycasts();
}

}  // namespace zorp::Scene::Home
