/*
 * Runs a view through its four visibility states and keeps a registry of awake views for lookup by
 * category and name. Show and Hide both enter Change, which fires the start event, then either
 * calls Finish at once or builds a sequence that calls it on completion. Finish settles the state,
 * fires the finished event and calls the subclass hook. Event handlers may destroy the view or
 * reverse its direction, so both methods check for that after their event before going on.
 */
#include "platform/ui/UIView.h"

#include <algorithm>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace platform::ui {
namespace {

std::vector<engine::Handle<UIView>>& Views() {
    static auto* views = [] {
        auto* created = new std::vector<engine::Handle<UIView>>();
        // The vector outlives a loop reset, so it is emptied there; the initializer runs once, so
        // one callback is registered.
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *views;
}

bool Matches(const std::string& value, std::string_view wanted) {
    return wanted.empty() || value == wanted;
}

}  // namespace

void UIView::Awake() {
    if (startHidden_) visibility_ = Visibility::NotVisible;
    Views().emplace_back(this);
}

void UIView::OnDestroy() {
    // The sequence's completion callback captures this, so it must not outlive the view.
    running_.Kill();
    std::erase_if(Views(), [this](const engine::Handle<UIView>& v) { return !v || v.Get() == this; });
}

void UIView::Show(bool instant) {
    Change(true, instant);
}

void UIView::Hide(bool instant) {
    Change(false, instant);
}

void UIView::SetRestPosition(glm::vec2 anchoredPosition) {
    restPosition_ = anchoredPosition;
    if (!restCaptured_) {
        // CaptureRest is skipped from now on, so the scale has to be read here; otherwise
        // restScale_ would stay 1.
        restScale_ = Transform()->LocalScale();
        restCaptured_ = true;
    }
}

void UIView::CaptureRest() {
    // Read once only: later on the view may stand off screen or be partly scaled by an animation.
    if (restCaptured_) return;
    restCaptured_ = true;
    if (auto* rect = dynamic_cast<RectTransform*>(Transform())) restPosition_ = rect->AnchoredPosition();
    restScale_ = Transform()->LocalScale();
}

glm::vec2 UIView::OffscreenOffset(MoveDirection direction) const {
    // Stays zero without a canvas, so the move then goes nowhere.
    glm::vec2 size{0.0f};
    engine::Transform* reference = nullptr;
    if (Canvas* canvas = Canvas::Of(*this)) {
        Canvas* root = canvas->RootCanvas();
        if (RectTransform* rootRect = root->Rect()) {
            size = rootRect->GetRect().Size();
            reference = rootRect;
        }
    }
    glm::vec3 offset{0.0f};
    switch (direction) {
        case MoveDirection::Left:
            offset.x = -size.x;
            break;
        case MoveDirection::Right:
            offset.x = size.x;
            break;
        case MoveDirection::Top:
            offset.y = size.y;
            break;
        case MoveDirection::Bottom:
            offset.y = -size.y;
            break;
    }
    // From the root canvas's units into those of the view's parent, where its position lives.
    if (reference) offset = reference->TransformVector(offset);
    // With a 1920-wide root of scale 1, Left gives x = -1920; a parent scaled by 2 turns that into
    // -960.
    if (engine::Transform* parent = Transform()->Parent()) offset = parent->InverseTransformVector(offset);
    return glm::vec2(offset);
}

CanvasGroup* UIView::FadeGroup() {
    if (auto* group = GetComponent<CanvasGroup>()) return group;
    return GameObject()->AddComponent<CanvasGroup>();
}

void UIView::Change(bool show, bool instant) {
    const Visibility target = show ? Visibility::Visible : Visibility::NotVisible;
    const Visibility inFlight = show ? Visibility::Showing : Visibility::Hiding;
    if (!IsAlive() || visibility_ == target) return;
    // An instant request passes even in the same direction: it cuts the running animation short
    // and fires the start event a second time.
    if (visibility_ == inFlight && !instant) return;
    running_.Kill();
    running_ = {};
    CaptureRest();

    UIViewBehavior& behavior = show ? show_ : hide_;
    visibility_ = inFlight;
    const engine::AliveToken alive = Token();
    behavior.start_.OnNext(rx::Unit{});
    if (!alive.Alive() || visibility_ != inFlight) return;  // a handler changed course

    // Copied after the start event, so a handler can still adjust the animation for this change.
    const UIViewBehavior::Animation a = behavior.animation;
    if (instant || !a.Animated()) {
        Finish(show);
        return;
    }
    auto* rect = dynamic_cast<RectTransform*>(Transform());
    tween::Sequence sequence = tween::Tweens::NewSequence();
    if (a.move && rect) {
        const glm::vec2 away = restPosition_ + OffscreenOffset(a.direction);
        // Only a show sets a start value, before any delay runs; a hide begins from the current
        // pose, even halfway through a show.
        if (show) rect->SetAnchoredPosition(away);
        sequence.Insert(0.0f,
                        UiTweens::AnchorPos(rect, show ? restPosition_ : away, a.duration).SetEase(a.ease));
    }
    if (a.fade) {
        CanvasGroup* group = FadeGroup();
        if (show) group->SetAlpha(0.0f);
        sequence.Insert(0.0f, UiTweens::Fade(group, show ? 1.0f : 0.0f, a.duration).SetEase(a.ease));
    }
    if (a.scale) {
        // Relative to the rest scale: rest 2 with scaleFrom 0.8 gives 1.6.
        const glm::vec3 small = restScale_ * a.scaleFrom;
        if (show) Transform()->SetLocalScale(small);
        sequence.Insert(
            0.0f, tween::Tweens::Scale(Transform(), show ? restScale_ : small, a.duration).SetEase(a.ease));
    }
    sequence.SetDelay(a.delay).SetUpdate(a.clock).SetTarget(this).OnComplete([this, show] { Finish(show); });
    running_ = sequence;
}

void UIView::Finish(bool show) {
    running_ = {};
    if (show) {
        // Whatever the hide animation changed is put back, whichever way the view was shown.
        auto* rect = dynamic_cast<RectTransform*>(Transform());
        // After a hide that moves and a show that only fades, the view would otherwise stay at its
        // off-screen place.
        if (rect && (show_.animation.move || hide_.animation.move)) rect->SetAnchoredPosition(restPosition_);
        if (show_.animation.scale || hide_.animation.scale) Transform()->SetLocalScale(restScale_);
        if (show_.animation.fade || hide_.animation.fade) FadeGroup()->SetAlpha(1.0f);
    }
    visibility_ = show ? Visibility::Visible : Visibility::NotVisible;
    const engine::AliveToken alive = Token();
    (show ? show_ : hide_).finished_.OnNext(rx::Unit{});
    // A handler that shows the view again thereby prevents OnHideFinished, which in a popup would
    // destroy it.
    if (!alive.Alive() || visibility_ != (show ? Visibility::Visible : Visibility::NotVisible)) return;
    if (show) {
        OnShowFinished();
    } else {
        OnHideFinished();
    }
}

bool UIView::IsRaycastLocationValid(glm::vec2 /*screenPoint*/) const {
    return visibility_ != Visibility::NotVisible;
}

std::vector<UIView*> UIView::FindViews(std::string_view category, std::string_view name) {
    std::vector<UIView*> found;
    for (const auto& handle : Views()) {
        UIView* view = handle.Get();
        if (view && Matches(view->category_, category) && Matches(view->viewName_, name))
            found.push_back(view);
    }
    return found;
}

void UIView::ShowViews(std::string_view category, std::string_view name, bool instant) {
    // Show is virtual, so a matching hidden popup also moves to the front of its siblings.
    for (UIView* view : FindViews(category, name)) view->Show(instant);
}

void UIView::HideViews(std::string_view category, std::string_view name, bool instant) {
    for (UIView* view : FindViews(category, name)) view->Hide(instant);
}

bool UIView::IsHiddenInHierarchy(const engine::Component& component) {
    for (const engine::Transform* at = component.Transform(); at; at = at->Parent()) {
        for (UIView* view : at->GameObject()->GetComponents<UIView>()) {
            // A disabled view does not count, nor does one still Hiding.
            if (view->Enabled() && view->IsHidden()) return true;
        }
    }
    return false;
}

}  // namespace platform::ui
