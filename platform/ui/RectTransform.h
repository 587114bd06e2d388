#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"

namespace platform::ui {

// The placement of a UI element: a rectangle anchored to its parent's rectangle.
//
// The rectangle's size is the parent's size times (anchorMax - anchorMin) plus sizeDelta; its
// pivot sits at the anchor reference point (the anchors mixed by the pivot) plus the anchored
// position. The local position of the transform is the stored truth: the anchored position is
// read back from it, so tweens and world moves of the transform stay in step. When a rectangle's
// size, anchors or pivot change, the elements under it keep their anchored positions.
// A parent that is no RectTransform counts as an empty rectangle at its origin.
class RectTransform : public engine::Transform {
  public:
    // A new scene object with a RectTransform, under `parent` (or a root).
    static RectTransform* Create(std::string name, engine::Transform* parent = nullptr);
    // The object's RectTransform, put in place of its plain Transform when it has none.
    static RectTransform* Of(engine::GameObject* object);

    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    void SetAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax);
    void SetPivot(glm::vec2 pivot);
    void SetSizeDelta(glm::vec2 sizeDelta);
    // Sets sizeDelta so that the rectangle has this size under the current anchors.
    void SetSize(glm::vec2 size);

    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);

    // Shorthand for a fixed-size element: anchors and pivot at `anchor`, then size and position.
    void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 anchoredPosition = {0.0f, 0.0f});
    // Anchors at the parent's corners with no margin: the element covers its parent.
    void Stretch();

    // The rectangle in local space: (x, y) its lower-left corner relative to the pivot.
    engine::Rect GetRect() const;
    // Corners in local and world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetLocalCorners() const;
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // Whether a world point, brought into this element's plane, lies inside its rectangle.
    bool ContainsWorldPoint(glm::vec3 worldPoint) const;

  private:
    glm::vec2 ParentSize() const;
    glm::vec2 ReferencePoint() const;  // where the pivot sits when the anchored position is 0
    // Runs `change`, keeping the anchored position of this element and of everything under it.
    template <class Change>
    void KeepingLayout(Change change);

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace platform::ui
