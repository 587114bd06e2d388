#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/PointerEventData.h"

namespace platform::ui {

class Canvas;
class Graphic;

// The UI's pointer handling and current selection. Once a frame, in the Input phase after the
// engine has applied the frame's input, it fits the screen canvases to the screen and turns the
// primary pointer (mouse button 0, which the first touch drives) into UI events:
//   press:   the selection is cleared when the press lands on something other than the selected
//            object; pointer-down goes to the handler under the pointer, which takes the press;
//   move:    past the drag threshold the drag handler under the press gets begin-drag, then a
//            drag per move; a drag taken by another handler than the pressed one cancels the click;
//   release: pointer-up goes to the pressed handler, a click when the release is over the same
//            click handler, and end-drag to a running drag.
// Hits go to the topmost raycast target under the pointer (canvases in draw order, then
// hierarchy order within a canvas, later on top); disabled graphics, graphics that are not
// raycast targets and graphics under a canvas group that lets rays through are passed over.
// Text typed through Keyboard goes to the selected object. Main thread only.
class EventSystem {
  public:
    struct RaycastResult {
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;
        engine::GameObject* gameObject = nullptr;
    };

    static EventSystem& Current();

    engine::GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the old object and selects the new one (either may be null).
    void SetSelectedGameObject(engine::GameObject* object);

    int PixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int pixels) { dragThreshold_ = pixels; }

    // Everything hit at a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;
    // The topmost object hit, or null.
    engine::GameObject* RaycastTopmost(glm::vec2 screenPoint) const;
    bool IsPointerOverGameObject() const;

    // Every press and every completed tap (press and release), wherever they land and whether
    // or not anything takes them.
    rx::Observable<PointerEventData> OnAnyPointerDown() const { return anyDown_.AsObservable(); }
    rx::Observable<PointerEventData> OnAnyPointerClick() const { return anyClick_.AsObservable(); }

    // The first object from `start` upward with an enabled component implementing I.
    template <class I>
    static engine::GameObject* GetEventHandler(engine::GameObject* start);
    // Calls `fn` on every enabled component of `object` implementing I; false when none.
    template <class I, class Fn>
    static bool Execute(engine::GameObject* object, Fn fn);
    // Execute on the first object from `start` upward that handles I; that object, or null.
    template <class I, class Fn>
    static engine::GameObject* ExecuteHierarchy(engine::GameObject* start, Fn fn);

    // Text for the selected object (queued by Keyboard).
    void QueueText(std::string text) { typed_.push_back(std::move(text)); }

  private:
    EventSystem() = default;
    void EnsureHooks();
    void Reset();
    void Process();
    void ProcessPointer();
    void DeliverText();
    PointerEventData MakeEvent(glm::vec2 position) const;

    engine::Handle<engine::GameObject> selected_;
    int dragThreshold_ = 10;

    // The press under way.
    bool pressed_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    glm::vec2 pressPosition_{0.0f};
    glm::vec2 lastPosition_{0.0f};
    engine::Handle<engine::GameObject> pressTarget_;
    engine::Handle<engine::GameObject> dragTarget_;

    std::vector<std::string> typed_;
    rx::Subject<PointerEventData> anyDown_;
    rx::Subject<PointerEventData> anyClick_;
    std::uint64_t hooksGeneration_ = static_cast<std::uint64_t>(-1);
};

template <class I>
engine::GameObject* EventSystem::GetEventHandler(engine::GameObject* start) {
    for (engine::Transform* at = start ? start->Transform() : nullptr; at; at = at->Parent()) {
        engine::GameObject* object = at->GameObject();
        for (I* handler : object->GetComponents<I>()) {
            auto* component = dynamic_cast<engine::Component*>(handler);
            if (component && component->IsActiveAndEnabled()) return object;
        }
    }
    return nullptr;
}

template <class I, class Fn>
bool EventSystem::Execute(engine::GameObject* object, Fn fn) {
    if (!object || !object->IsAlive()) return false;
    std::vector<std::pair<I*, engine::AliveToken>> handlers;
    for (I* handler : object->GetComponents<I>()) {
        auto* component = dynamic_cast<engine::Component*>(handler);
        if (component && component->IsActiveAndEnabled()) handlers.emplace_back(handler, component->Token());
    }
    for (auto& [handler, token] : handlers) {
        if (token.Alive()) fn(*handler);
    }
    return !handlers.empty();
}

template <class I, class Fn>
engine::GameObject* EventSystem::ExecuteHierarchy(engine::GameObject* start, Fn fn) {
    engine::GameObject* target = GetEventHandler<I>(start);
    if (target) Execute<I>(target, fn);
    return target;
}

}  // namespace platform::ui
