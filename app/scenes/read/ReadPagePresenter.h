#pragma once

#include "app/core/IPageController.h"
#include "app/core/IPageModel.h"
#include "app/core/IPageView.h"
#include "app/scenes/read/ReadModelController.h"
#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/engine/FrameLoop.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/GameEventMessage.h"

namespace zorp::Scene::Read::Page {

class ReadPageController;
class ReadPageView;

// Reads the book page by page: at every change the page slides in, and 0.4 s later its model
// shows and the reader's recording of it plays.
class ReadPagePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr const char* StartRead = "StartRead";
    static constexpr double ModelDelay = 0.4;

    using Inject =
        platform::di::Ctor<Core::IPageView&, Core::IPageController&, Core::IPageModel&, ReadModelController&>;
    ReadPagePresenter(Core::IPageView& view, Core::IPageController& pageController,
                      Core::IPageModel& pageModel, ReadModelController& modelController);

    void Initialize() override;
    // Also cancels the page change still running.
    void Dispose() override;
    void OnMessage(const platform::ui::GameEventMessage& message);
    // Starts a page change, which cancels the one still running: only the newest change shows
    // its model, plays its take and gives the buttons back.
    void ChangePage(bool instantAction);

  private:
    platform::async::Task<void> RunChange(bool instantAction, platform::async::CancellationToken token);
    ReadPageView* ConcreteView() const;
    ReadPageController* ConcreteController() const;

    Core::IPageView& _view;
    Core::IPageController& _pageController;
    Core::IPageModel& _pageModel;
    ReadModelController& _modelController;
    platform::rx::CompositeDisposable _disposables;
    // Tell whether the scene objects behind the interfaces are still there.
    platform::engine::AliveToken _viewAlive;
    platform::engine::AliveToken _controllerAlive;
    platform::engine::AliveToken _modelsAlive;
    platform::async::CancellationTokenSource _change;
    platform::engine::HookId _listener = 0;
};

}  // namespace zorp::Scene::Read::Page
