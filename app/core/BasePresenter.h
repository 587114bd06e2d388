#pragma once

#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/rx/Disposable.h"

namespace zorp::Core {

// Base of the presenters of the core scenes and the Home scene. The context that binds a
// presenter initialises it once it is built and disposes it when it is torn down; every
// subscription the presenter makes goes into Disposables and ends with Dispose.
//
// Dispose releases only those subscriptions: on a frame-loop reset the scene's objects may be
// gone before the context is disposed, so it must not touch views.
class BasePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    explicit BasePresenter(platform::di::SignalBus& signal) : Signal(signal) {}
    BasePresenter(const BasePresenter&) = delete;
    BasePresenter& operator=(const BasePresenter&) = delete;

    void Initialize() override = 0;
    void Dispose() final;

  protected:
    // Wraps a callback from something that may outlive this presenter (a popup, a delayed call,
    // the app-lifetime processor): it does nothing once the presenter is disposed.
    template <class F>
    auto Guard(F fn) const {
        return _lifetime.Guard(std::move(fn));
    }
    platform::engine::AliveToken AliveToken() const { return _lifetime.Token(); }

    platform::rx::CompositeDisposable Disposables;
    platform::di::SignalBus& Signal;

  private:
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Core
