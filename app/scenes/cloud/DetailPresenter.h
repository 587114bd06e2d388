/*
 * Declares the link between the edit button and the signal bus; the container builds it from the
 * Inject list, and the click is handled between Initialize and Dispose.
 */
#pragma once

#include "app/core/PageModel.h"
#include "app/scenes/cloud/DetailView.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Cloud::presenter {

// The main screen's edit button opens the upload list.
class DetailPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject =
        platform::di::Ctor<platform::di::SignalBus&, view::DetailView&, Project::Model::PageModel&>;
    // The parameters follow the order of the types in Inject.
    DetailPresenter(platform::di::SignalBus& signal, view::DetailView& view,
                    Project::Model::PageModel& pageModel);

    void Initialize() override;
    void Dispose() override;
    void Show(bool instantAction);
    void Hide(bool instantAction);

  private:
    platform::di::SignalBus& _signalBus;
    // A handle, not a reference like the bus: each method asks it for the view and does nothing
    // when that is null.
    platform::engine::Handle<view::DetailView> _view;
    platform::rx::CompositeDisposable _disposables;
};

}  // namespace zorp::Scene::Cloud::presenter
