/*
 * Waits, then checks the login when the timer fires, so a login made during the delay stops the
 * event.
 */
#include "app/scenes/home/HomePresenter.h"

#include <cstdint>

#include "platform/rx/FrameStreams.h"

namespace zorp::Scene::Home {

void HomePresenter::Initialize() {
    platform::rx::Timer(kNotLoginDelaySeconds)
        .Subscribe([this](std::int64_t) {
            if (!_userModel.HasLogin()) _homeView.SendNotLoginEvent();
        })
        .AddTo(Disposables);
}

}  // namespace zorp::Scene::Home
