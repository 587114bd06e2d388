#pragma once

#include "platform/engine/Behaviour.h"

namespace platform::ui {

// Opacity and pointer input for an object and everything under it. Groups nest: alphas
// multiply, and a group that is not interactable or does not block pointer rays switches that
// off for everything below it, up to a group that ignores its parents.
class CanvasGroup : public engine::Behaviour {
  public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // What the groups above `component` (its own object included) allow it.
    static float InheritedAlpha(const engine::Component& component);
    static bool InheritedInteractable(const engine::Component& component);
    static bool InheritedBlocksRaycasts(const engine::Component& component);

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace platform::ui
