#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Behaviour.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/ICanvasRaycastFilter.h"
#include "platform/ui/UIViewBehavior.h"

namespace platform::ui {

class CanvasGroup;
class RectTransform;

// A part of the screen shown and hidden as a whole, at once or animated by its show and hide
// behaviours. A hidden view and everything under it take no pointer input (and are not drawn);
// its object stays active. Showing a view that is shown or showing does nothing, and so does
// hiding one that is hidden or hiding; a change asked for during the opposite one cuts it short
// (its finished event never fires). Instant changes fire both events at once.
//
// The move animations take the view's place from where it stands when it is first animated
// (or from SetRestPosition): showing moves it in from a screen's width or height beyond that
// side to its place, hiding moves it from where it is out to that side.
class UIView : public engine::Behaviour, public ICanvasRaycastFilter {
  public:
    enum class Visibility { Visible, NotVisible, Showing, Hiding };

    const std::string& ViewCategory() const { return category_; }
    const std::string& ViewName() const { return viewName_; }
    void SetViewCategory(std::string category) { category_ = std::move(category); }
    void SetViewName(std::string name) { viewName_ = std::move(name); }

    // Hidden from the start, without events (set before the view wakes).
    bool StartsHidden() const { return startHidden_; }
    void SetStartHidden(bool hidden) { startHidden_ = hidden; }

    UIViewBehavior& ShowBehavior() { return show_; }
    UIViewBehavior& HideBehavior() { return hide_; }
    // The side the next shows come in from, and the next hides go out to.
    void SetShowDirection(MoveDirection direction) { show_.animation.direction = direction; }
    void SetHideDirection(MoveDirection direction) { hide_.animation.direction = direction; }

    virtual void Show(bool instant = false);
    virtual void Hide(bool instant = false);

    Visibility GetVisibility() const { return visibility_; }
    bool IsVisible() const { return visibility_ == Visibility::Visible; }
    bool IsHidden() const { return visibility_ == Visibility::NotVisible; }
    bool IsShowing() const { return visibility_ == Visibility::Showing; }
    bool IsHiding() const { return visibility_ == Visibility::Hiding; }

    // The anchored position the view shows at.
    void SetRestPosition(glm::vec2 anchoredPosition);

    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;

    // Views by category and name (an empty category or name matches any).
    static std::vector<UIView*> FindViews(std::string_view category, std::string_view name);
    static void ShowViews(std::string_view category, std::string_view name, bool instant = false);
    static void HideViews(std::string_view category, std::string_view name, bool instant = false);
    // Whether a hidden view encloses `component` (its own object included).
    static bool IsHiddenInHierarchy(const engine::Component& component);

  protected:
    void Awake() override;
    void OnDestroy() override;

    virtual void OnShowFinished() {}
    virtual void OnHideFinished() {}

  private:
    void Change(bool show, bool instant);
    void Finish(bool show);
    void CaptureRest();
    glm::vec2 OffscreenOffset(MoveDirection direction) const;
    CanvasGroup* FadeGroup();

    std::string category_;
    std::string viewName_;
    bool startHidden_ = false;
    UIViewBehavior show_;
    UIViewBehavior hide_;
    Visibility visibility_ = Visibility::Visible;
    tween::Sequence running_;
    bool restCaptured_ = false;
    glm::vec2 restPosition_{0.0f};
    glm::vec3 restScale_{1.0f};
};

}  // namespace platform::ui
