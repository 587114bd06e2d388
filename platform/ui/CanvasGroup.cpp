/*
 * Works out the opacity and input permissions an element gets from the groups on its own object
 * and above. The three queries share one upward walk and differ only in how they combine groups:
 * alpha multiplies through, while the two switches stop at the first refusal.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace platform::ui {
namespace {

// Visits the enabled groups from the component's object upward, until one ignores its parents
// or `visit` says stop.
template <class Visit>
void ForEachGroup(const engine::Component& component, Visit visit) {
    for (const engine::Transform* at = component.Transform(); at; at = at->Parent()) {
        for (CanvasGroup* group : at->GameObject()->GetComponents<CanvasGroup>()) {
            // Skipped before its ignore flag is read, so a disabled group can't cut off its
            // parents.
            if (!group->Enabled()) continue;
            if (!visit(*group)) return;
            // Checked after the visit: a group that ignores its parents still counts itself.
            if (group->IgnoreParentGroups()) return;
        }
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::InheritedAlpha(const engine::Component& component) {
    float alpha = 1.0f;
    ForEachGroup(component, [&](const CanvasGroup& g) {
        // Groups of 0.5 and 0.5 give 0.25.
        alpha *= g.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::InheritedInteractable(const engine::Component& component) {
    bool allowed = true;
    ForEachGroup(component, [&](const CanvasGroup& g) {
        allowed = g.Interactable();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::InheritedBlocksRaycasts(const engine::Component& component) {
    bool allowed = true;
    ForEachGroup(component, [&](const CanvasGroup& g) {
        allowed = g.BlocksRaycasts();
        return allowed;
    });
    return allowed;
}

}  // namespace platform::ui
