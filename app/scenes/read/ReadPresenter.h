/*
 * Declares the presenter that links the start view, the page count and the home event. The
 * container builds it from the two views named in Inject, and InjectFields supplies the signal bus
 * afterwards. Initialize and Dispose bracket the time in which it listens to game events.
 */
#pragma once

#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadStartView.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/FrameLoop.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/GameEventMessage.h"

namespace platform::di {
class Container;
}

namespace zorp::Scene::Read {

// Chooses the start or the ask content and takes the reader back home.
class ReadPresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr const char* BackToHome = "BackToHome";

    using Inject = platform::di::Ctor<ReadStartView&, Page::ReadPageView&>;
    ReadPresenter(ReadStartView& startView, Page::ReadPageView& readPageView);
    void InjectFields(platform::di::Container& container);

    void Initialize() override;
    void Dispose() override;
    void OnMessage(const platform::ui::GameEventMessage& message);
    void OnBackToHome();

  private:
    // Null until InjectFields; owned by the container.
    platform::di::SignalBus* _signal = nullptr;
    platform::rx::CompositeDisposable _disposables;
    platform::engine::Handle<ReadStartView> _startView;
    platform::engine::Handle<Page::ReadPageView> _readPageView;
    // The callback behind this id holds a plain this, so it must be removed before the presenter
    // goes.
    platform::engine::HookId _listener = 0;
};

}  // namespace zorp::Scene::Read
