#pragma once

#include "app/core/BasePresenter.h"
#include "app/scenes/locked/LockedView.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Object.h"

namespace zorp::Scene::Locked {

// Shows the remaining lock time that the lock model announces once a second. Ticks fired before
// it subscribed (while the scene was loading) reach nobody; the view keeps its text until then.
class LockedPresenter : public Core::BasePresenter {
  public:
    using Inject = platform::di::Ctor<platform::di::SignalBus&, LockedView&>;
    LockedPresenter(platform::di::SignalBus& signal, LockedView& view);

    void Initialize() override;

  private:
    platform::engine::Handle<LockedView> view_;
};

}  // namespace zorp::Scene::Locked
