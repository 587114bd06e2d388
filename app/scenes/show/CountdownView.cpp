/*
 * Runs the countdown panel and its timer together. _coroutine holds just the newest routine, so
 * after a second Show the first one is beyond Hide's reach.
 */
#include "app/scenes/show/CountdownView.h"

#include "platform/async/Waits.h"

namespace zorp::Scene::Show::View {

void CountdownView::Show(bool instantAction) {
    if (view) view->Show(instantAction);
    _coroutine = platform::async::StartRoutine(*this, Countdown());
}

void CountdownView::Hide(bool instantAction) {
    if (view) view->Hide(instantAction);
    _coroutine.Stop();
}

platform::async::Routine CountdownView::Countdown() {
    co_await platform::async::Delay(kSeconds);
    _countdownComplete.OnNext();
}

}  // namespace zorp::Scene::Show::View
