/*
 * Declares the presenter that sits between ItemView and RecordModel. The container supplies view
 * and model through the constructor and the signal bus through InjectFields, after which
 * Initialize subscribes and Dispose unsubscribes.
 */
#pragma once

#include "app/scenes/record/ItemView.h"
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

// The page list follows the model's current page and recordings and asks it for moves.
class ItemPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<View::ItemView&, Model::RecordModel&>;
    ItemPresenter(View::ItemView& view, Model::RecordModel& model);
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;

  private:
    // Null until InjectFields has run; Initialize dereferences it without a check.
    platform::di::SignalBus* _signal = nullptr;
    platform::rx::CompositeDisposable _disposables;
    platform::engine::Handle<View::ItemView> _view;
    // Held by reference, so the model must outlive this presenter.
    Model::RecordModel& _model;
};

}  // namespace zorp::Scene::Record::Presenter
