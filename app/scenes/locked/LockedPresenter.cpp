/*
 * Passes the text of each lock-time signal to the view, through a subscription kept in
 * Disposables.
 */
#include "app/scenes/locked/LockedPresenter.h"

#include "app/core/UpdateLockedTimeSignal.h"

namespace zorp::Scene::Locked {

using Project::Signal::UpdateLockedTimeSignal;

LockedPresenter::LockedPresenter(platform::di::SignalBus& signal, LockedView& view)
    : BasePresenter(signal), view_(&view) {}

void LockedPresenter::Initialize() {
    Signal
        .Subscribe<UpdateLockedTimeSignal>([this](const UpdateLockedTimeSignal& signal) {
            // The handle is resolved on every signal, so one that finds no view is dropped.
            if (LockedView* view = view_.Get()) view->SetTime(signal.TimeString);
        })
        .AddTo(Disposables);
}

}  // namespace zorp::Scene::Locked
