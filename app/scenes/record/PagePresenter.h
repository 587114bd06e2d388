/*
 * Declares the presenter that sits between PageView and RecordModel. It receives both through its
 * constructor and the signal bus through InjectFields, then lives from Initialize, which
 * subscribes, to Dispose, which ends the subscriptions.
 */
#pragma once

#include "app/scenes/record/PageView.h"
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

// The pager follows the model's current page and asks it for moves.
class PagePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<View::PageView&, Model::RecordModel&>;
    PagePresenter(View::PageView& view, Model::RecordModel& model);
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

  private:
    // Set by InjectFields; Initialize must not run while it is still null.
    platform::di::SignalBus* _signal = nullptr;
    platform::rx::CompositeDisposable _disposables;
    // A handle, so callbacks that fire after the view is destroyed can detect that.
    platform::engine::Handle<View::PageView> _view;
    Model::RecordModel& _model;
};

}  // namespace zorp::Scene::Record::Presenter
