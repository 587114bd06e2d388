#pragma once

#include "app/cloud/CloudModel.h"
#include "app/core/PageModel.h"
#include "app/core/UserModel.h"
#include "app/scenes/cloud/UploadView.h"
#include "platform/async/Task.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Cloud::presenter {

// The upload list: builds the rows once the pages are reloaded, keeps the book name, plays the
// rows' recordings, opens a row's capture, and runs the upload in the "Upload" popup after the
// reader confirmed it.
class UploadPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, view::UploadView&, Project::Model::PageModel&,
                                      Project::Model::UserModel&, Project::Model::CloudModel&>;
    UploadPresenter(platform::di::SignalBus& signal, view::UploadView& view,
                    Project::Model::PageModel& pageModel, Project::Model::UserModel& userModel,
                    Project::Model::CloudModel& cloudModel);

    void Initialize() override;
    void Dispose() override;
    void Show(bool instantAction);
    void Hide(bool instantAction);

    // Opens the "Upload" popup; the upload starts when it begins to show.
    void ShowPopupUpload();
    // Runs the upload inside the live popup: progress, then the success or failure title (on
    // success the work's page is opened when its address is a web address), then "tap to
    // continue". A failure to gather the files shows as a failed upload.
    platform::async::Task<void> UploadPopupHandler();

  private:
    void StopPlayRecord();
    void UploadClicked();

    platform::di::SignalBus& _signalBus;
    platform::engine::Handle<view::UploadView> _view;
    Project::Model::PageModel& _pageModel;
    Project::Model::UserModel& _userModel;
    Project::Model::CloudModel& _cloudModel;
    platform::rx::CompositeDisposable _disposables;
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Cloud::presenter
