#pragma once

#include "app/core/BasePresenter.h"
#include "app/core/LockModel.h"
#include "app/core/UserModel.h"
#include "app/scenes/start/StartView.h"
#include "platform/di/Inject.h"

namespace zorp::Scene::Start {

// Shows the version and the AR hint; once the hint is dismissed it starts the AR runtime and
// sends the app to "Home", or to "Locked" while a stored lock period runs.
class StartPresenter : public Core::BasePresenter {
  public:
    static constexpr double kArStartDelaySeconds = 1.0;

    using Inject = platform::di::Ctor<platform::di::SignalBus&, StartView&, Project::Model::LockModel&,
                                      Project::Model::UserModel&>;
    StartPresenter(platform::di::SignalBus& signal, StartView& startView,
                   Project::Model::LockModel& lockModel, Project::Model::UserModel& userModel);

    void Initialize() override;
    void CheckLock();

  private:
    StartView& _startView;
    Project::Model::LockModel& _lockModel;
    Project::Model::UserModel& _userModel;
};

}  // namespace zorp::Scene::Start
