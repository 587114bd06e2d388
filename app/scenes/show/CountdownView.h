#pragma once

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Show::View {

// The scene's one countdown: Show starts 3 s of scaled time that end in OnCountdownComplete; Hide
// stops the routine started last. An earlier routine not followed by a Hide still completes.
class CountdownView : public platform::engine::Behaviour {
  public:
    static constexpr double kSeconds = 3.0;

    platform::rx::Observable<platform::rx::Unit> OnCountdownComplete() const {
        return _countdownComplete.AsObservable();
    }
    void Show(bool instantAction);
    void Hide(bool instantAction);

    platform::engine::Handle<platform::ui::UIView> view;

  protected:
    void OnDestroy() override { _coroutine.Stop(); }

  private:
    platform::async::Routine Countdown();

    platform::rx::Subject<platform::rx::Unit> _countdownComplete;
    platform::async::RoutineHandle _coroutine;
};

}  // namespace zorp::Scene::Show::View
