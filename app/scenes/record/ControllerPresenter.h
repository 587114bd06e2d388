/*
 * Declares the go-between for the control view, the recording model and the signal bus. Its
 * subscriptions are gathered in one disposable and end together in Dispose.
 */
#pragma once

#include "app/scenes/record/ControllerView.h"
#include "app/scenes/record/RecordModel.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/rx/Disposable.h"

namespace platform::di {
class Container;
}

namespace zorp::Scene::Record::Presenter {

// The record and play controls: asks before recording, records, plays the page's take.
class ControllerPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<View::ControllerView&, Model::RecordModel&>;
    ControllerPresenter(View::ControllerView& view, Model::RecordModel& model);
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

  private:
    void RecordRequested();
    void PlayRequested();

    // Null until InjectFields, and Initialize uses it at once.
    platform::di::SignalBus* _signal = nullptr;
    platform::rx::CompositeDisposable _disposables;
    // A handle, since the view is a scene object that can be destroyed first; the model is a plain
    // reference and must outlive the presenter.
    platform::engine::Handle<View::ControllerView> _view;
    Model::RecordModel& _model;
};

}  // namespace zorp::Scene::Record::Presenter
