#pragma once

#include "app/core/PageModel.h"
#include "app/scenes/cloud/CapturePresenter.h"
#include "app/scenes/cloud/CloudView.h"
#include "app/scenes/cloud/DetailPresenter.h"
#include "app/scenes/cloud/UploadPresenter.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Cloud {

// Switches the scene between its three screens on the scene's signals: main (cloud and detail
// views), the upload list, and the capture of one page; its home button goes back to "Home".
class CloudPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, CloudView&, Project::Model::PageModel&,
                                      presenter::DetailPresenter&, presenter::UploadPresenter&,
                                      presenter::CapturePresenter&>;
    CloudPresenter(platform::di::SignalBus& signal, CloudView& view, Project::Model::PageModel& pageModel,
                   presenter::DetailPresenter& detailPresenter, presenter::UploadPresenter& uploadPresenter,
                   presenter::CapturePresenter& capturePresenter);

    void Initialize() override;
    void Dispose() override;
    void Show(bool instantAction);
    void Hide(bool instantAction);

  private:
    void ToUploadList();
    void ToMain();
    void ToCapture();

    platform::di::SignalBus& _signalBus;
    platform::engine::Handle<CloudView> _view;
    presenter::DetailPresenter& _detailPresenter;
    presenter::UploadPresenter& _uploadPresenter;
    presenter::CapturePresenter& _capturePresenter;
    platform::rx::CompositeDisposable _disposables;
};

}  // namespace zorp::Scene::Cloud
