#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/rx/Observable.h"
#include "platform/ui/EventHandlers.h"

namespace platform::ui {

// The pointer events that reach its object, as streams: presses, releases, clicks and drags.
// Being on an object makes that object their handler, so a press on it or below it stops here.
class PointerEventSource : public engine::Behaviour,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
  public:
    rx::Observable<PointerEventData> OnPointerDownAsObservable() const { return down_.AsObservable(); }
    rx::Observable<PointerEventData> OnPointerUpAsObservable() const { return up_.AsObservable(); }
    rx::Observable<PointerEventData> OnPointerClickAsObservable() const { return click_.AsObservable(); }
    rx::Observable<PointerEventData> OnBeginDragAsObservable() const { return beginDrag_.AsObservable(); }
    rx::Observable<PointerEventData> OnDragAsObservable() const { return drag_.AsObservable(); }
    rx::Observable<PointerEventData> OnEndDragAsObservable() const { return endDrag_.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override { down_.OnNext(event); }
    void OnPointerUp(const PointerEventData& event) override { up_.OnNext(event); }
    void OnPointerClick(const PointerEventData& event) override { click_.OnNext(event); }
    void OnBeginDrag(const PointerEventData& event) override { beginDrag_.OnNext(event); }
    void OnDrag(const PointerEventData& event) override { drag_.OnNext(event); }
    void OnEndDrag(const PointerEventData& event) override { endDrag_.OnNext(event); }

  private:
    rx::Subject<PointerEventData> down_, up_, click_, beginDrag_, drag_, endDrag_;
};

}  // namespace platform::ui
