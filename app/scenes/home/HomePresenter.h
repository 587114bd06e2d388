#pragma once

#include "app/core/BasePresenter.h"
#include "app/core/UserModel.h"
#include "app/scenes/home/HomeView.h"
#include "platform/di/Inject.h"

namespace zorp::Scene::Home {

// Tells the scene, 0.2 s after it opens, that nobody is logged in (when nobody is stored).
class HomePresenter : public Core::BasePresenter {
  public:
    static constexpr double kNotLoginDelaySeconds = 0.2;

    using Inject = platform::di::Ctor<platform::di::SignalBus&, HomeView&, Project::Model::UserModel&>;
    HomePresenter(platform::di::SignalBus& signal, HomeView& homeView, Project::Model::UserModel& userModel)
        : BasePresenter(signal), _homeView(homeView), _userModel(userModel) {}

    void Initialize() override;

  private:
    HomeView& _homeView;
    Project::Model::UserModel& _userModel;
};

}  // namespace zorp::Scene::Home
