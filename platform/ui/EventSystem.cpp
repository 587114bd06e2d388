/*
 * Turns mouse and text input into calls on UI handler interfaces. Once a frame, in the loop's
 * input phase, it fits the canvases, runs the pointer through press, move and release, then hands
 * typed text to the selected object. A press raycasts for the topmost graphic and picks a press
 * target and a drag target from it upward; both are held until the release, unless a drag by
 * another object takes the press away. Handlers may change the selection or scene while being
 * called, so the order of state changes and calls matters.
 */
#include "platform/ui/EventSystem.h"

#include <glm/geometric.hpp>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ICanvasRaycastFilter.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {
namespace {

// Graphics of a canvas in draw order (parents before children, siblings in order), skipping
// inactive objects and the subtrees of nested canvases that are switched off.
void CollectGraphics(engine::Transform* at, std::vector<Graphic*>& out, bool isRoot) {
    engine::GameObject* object = at->GameObject();
    if (!object->IsAlive() || !object->ActiveInHierarchy()) return;
    // The caller passes only enabled roots. Graphics under an enabled nested canvas are gathered
    // as part of the root's tree.
    if (!isRoot) {
        if (auto* nested = object->GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    }
    for (Graphic* graphic : object->GetComponents<Graphic>()) out.push_back(graphic);
    for (int i = 0; i < at->ChildCount(); ++i) {
        if (engine::Transform* child = at->GetChild(i); child && child->IsAlive())
            CollectGraphics(child, out, false);
    }
}

// Any active filter on the graphic's object or above can veto the hit, even one beyond the canvas.
// The filter interface says nothing of being enabled, hence the cast to a component.
bool PassesFilters(const Graphic& graphic, glm::vec2 screenPoint) {
    for (const engine::Transform* at = graphic.Transform(); at; at = at->Parent()) {
        for (ICanvasRaycastFilter* filter : at->GameObject()->GetComponents<ICanvasRaycastFilter>()) {
            auto* component = dynamic_cast<engine::Component*>(filter);
            if (component && component->IsActiveAndEnabled() &&
                !filter->IsRaycastLocationValid(screenPoint)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem* system = [] {
        auto* created = new EventSystem();
        engine::FrameLoop::Get().OnReset([created] { created->Reset(); });
        return created;
    }();
    // Checked on every access, so the frame hook is put back once the loop has a new generation.
    system->EnsureHooks();
    return *system;
}

void EventSystem::EnsureHooks() {
    engine::FrameLoop& loop = engine::FrameLoop::Get();
    // Without this check, each access would add another Process call and a single press would be
    // handled several times a frame.
    if (hooksGeneration_ == loop.Generation()) return;
    hooksGeneration_ = loop.Generation();
    loop.Add(
        engine::Phase::Input, [this] { Process(); }, 0);
}

// The press and last positions may stay stale: they are read for movement only while pressed, and
// the next press overwrites both.
void EventSystem::Reset() {
    selected_ = nullptr;
    dragThreshold_ = 10;
    pressed_ = false;
    dragging_ = false;
    eligibleForClick_ = false;
    pressTarget_ = nullptr;
    dragTarget_ = nullptr;
    typed_.clear();
    // Subscribers from before the reset are gone with their objects.
    anyDown_ = rx::Subject<PointerEventData>();
    anyClick_ = rx::Subject<PointerEventData>();
}

void EventSystem::SetSelectedGameObject(engine::GameObject* object) {
    engine::GameObject* old = selected_.Get();
    if (old == object) return;
    // Changed before the handlers run, so a deselect handler already sees the new selection.
    selected_ = object;
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have selected something else meanwhile; that choice stands.
    if (object && selected_.Get() == object) {
        Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    }
}

// Lists hits from topmost to lowest, across all screen canvases.
std::vector<EventSystem::RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) const {
    std::vector<RaycastResult> results;
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        // The screen-to-canvas mapping holds only for canvases fitted to the screen.
        if (canvas->GetRenderMode() == Canvas::RenderMode::WorldSpace) continue;
        std::vector<Graphic*> graphics;
        CollectGraphics(canvas->Transform(), graphics, true);
        const glm::vec3 world = canvas->ScreenToWorldPoint(screenPoint);
        // Draw order reversed, so what is drawn last is hit first: a label comes before the button
        // it sits on.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            Graphic* graphic = *it;
            if (!graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
            RectTransform* rect = graphic->Rect();
            if (!rect || !rect->ContainsWorldPoint(world)) continue;
            if (!graphic->IsHitAt(glm::vec2(rect->InverseTransformPoint(world)))) continue;
            if (!CanvasGroup::InheritedBlocksRaycasts(*graphic)) continue;
            if (!PassesFilters(*graphic, screenPoint)) continue;
            results.push_back({graphic, canvas, graphic->GameObject()});
        }
    }
    return results;
}

engine::GameObject* EventSystem::RaycastTopmost(glm::vec2 screenPoint) const {
    const auto results = RaycastAll(screenPoint);
    return results.empty() ? nullptr : results.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject() const {
    return RaycastTopmost(engine::Input::MousePosition()) != nullptr;
}

// The delta is measured from the last handled position, so a move must build its events before
// that position is updated. It is zero for a press and a release.
PointerEventData EventSystem::MakeEvent(glm::vec2 position) const {
    PointerEventData event;
    event.position = position;
    event.pressPosition = pressPosition_;
    event.delta = position - lastPosition_;
    event.pointerPress = pressTarget_;
    event.dragging = dragging_;
    return event;
}

void EventSystem::Process() {
    // Fitted first, so that this frame's raycasts use the current screen size. Text goes last and
    // so reaches whatever the pointer step left selected.
    Canvas::FitAllToScreen();
    ProcessPointer();
    DeliverText();
}

void EventSystem::ProcessPointer() {
    const glm::vec2 position = engine::Input::MousePosition();

    // Press, move and release are tested in this order, so a press and release that arrive in one
    // frame still make a click.
    if (engine::Input::GetMouseButtonDown(0)) {
        pressed_ = true;
        dragging_ = false;
        eligibleForClick_ = true;
        pressPosition_ = position;
        lastPosition_ = position;
        engine::GameObject* over = RaycastTopmost(position);
        // A press outside the selected element clears the selection, while one on a child such as
        // its label keeps it. Selecting the new element is left to its handlers.
        if (GetEventHandler<ISelectHandler>(over) != selected_.Get()) SetSelectedGameObject(nullptr);

        PointerEventData event = MakeEvent(position);
        event.pointerCurrentRaycast = over;
        engine::GameObject* press = ExecuteHierarchy<IPointerDownHandler>(
            over, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
        // An element that handles clicks but not presses must still become the press target, or
        // its release would not count as a click.
        if (!press) press = GetEventHandler<IPointerClickHandler>(over);
        pressTarget_ = press;
        dragTarget_ = GetEventHandler<IDragHandler>(over);
        // Known only after the down handlers have run; the drag handler and stream subscribers
        // below get it filled in.
        event.pointerPress = pressTarget_;
        Execute<IInitializePotentialDragHandler>(dragTarget_.Get(), [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(event);
        });
        anyDown_.OnNext(event);
    }

    if (pressed_ && position != lastPosition_) {
        // Measured from the press point, so slow movement adds up. With a threshold of 10, a press
        // at (100, 100) starts a drag at (106, 108), exactly 10 pixels away.
        if (dragTarget_ && !dragging_ &&
            glm::length(position - pressPosition_) >= static_cast<float>(dragThreshold_)) {
            dragging_ = true;
            PointerEventData begin = MakeEvent(position);
            Execute<IBeginDragHandler>(dragTarget_.Get(),
                                       [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
            // An object that handles both press and drag keeps its press, and can still be clicked
            // when released over itself.
            if (pressTarget_.Get() != dragTarget_.Get()) {
                // The drag belongs to another handler: the pressed one lets go without a click.
                PointerEventData up = MakeEvent(position);
                Execute<IPointerUpHandler>(pressTarget_.Get(),
                                           [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
                eligibleForClick_ = false;
                pressTarget_ = nullptr;
            }
        }
        // Also runs in the frame the drag begins, so the handler gets its first drag call right
        // after the begin call.
        if (dragging_ && dragTarget_) {
            PointerEventData drag = MakeEvent(position);
            Execute<IDragHandler>(dragTarget_.Get(), [&](IDragHandler& h) { h.OnDrag(drag); });
        }
        // Updated below the threshold too: the first drag delta covers the latest move, not the
        // whole way from the press point.
        lastPosition_ = position;
    }

    if (pressed_ && engine::Input::GetMouseButtonUp(0)) {
        // Built before the state is cleared, so the release still carries its press target and
        // whether it ended a drag.
        PointerEventData event = MakeEvent(position);
        engine::GameObject* over = RaycastTopmost(position);
        event.pointerCurrentRaycast = over;
        engine::GameObject* press = pressTarget_.Get();
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
        // The click handler found under the release must be the press target itself. A press that
        // slid off, or was given up to a drag, ends without a click.
        if (press && eligibleForClick_ && GetEventHandler<IPointerClickHandler>(over) == press) {
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
        }
        if (dragging_ && dragTarget_) {
            Execute<IEndDragHandler>(dragTarget_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(event); });
        }
        // Cleared before the stream is notified, so subscribers find the pointer idle. The stream
        // reports every release that had a press, whether or not a handler was clicked.
        pressed_ = false;
        dragging_ = false;
        eligibleForClick_ = false;
        pressTarget_ = nullptr;
        dragTarget_ = nullptr;
        anyClick_.OnNext(event);
    }
}

void EventSystem::DeliverText() {
    if (typed_.empty()) return;
    std::vector<std::string> typed;
    // Taken out first, so text queued by a handler waits for the next delivery and the loop's list
    // stays unchanged. Text typed with nothing selected is dropped here.
    typed.swap(typed_);
    // Read once: the whole batch goes to one object even if a handler moves the selection.
    engine::GameObject* target = selected_.Get();
    for (const std::string& text : typed) {
        Execute<ITextInputHandler>(target, [&](ITextInputHandler& h) { h.OnTextInput(text); });
    }
}

}  // namespace platform::ui
