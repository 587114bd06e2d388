#pragma once

#include <memory>

#include "app/cloud/CloudModel.h"
#include "app/core/BasePresenter.h"
#include "app/core/UserModel.h"
#include "app/scenes/home/wheel/WheelView.h"
#include "platform/di/Inject.h"
#include "platform/ui/SoundController.h"

namespace zorp::Scene::Home::Wheel {

// Plays the home music while the scene lasts, opens the scene of a wheel button and lets the
// cloud button be pressed only after a login during this visit.
class WheelPresenter : public Core::BasePresenter {
  public:
    static constexpr const char* kMusicDatabase = "Music";
    static constexpr const char* kMusicSound = "HomeMusic";

    using Inject = platform::di::Ctor<platform::di::SignalBus&, WheelView&, Project::Model::CloudModel&,
                                      Project::Model::UserModel&>;
    WheelPresenter(platform::di::SignalBus& signal, WheelView& wheelView,
                   Project::Model::CloudModel& cloudModel, Project::Model::UserModel& userModel)
        : BasePresenter(signal), _wheelView(wheelView), _cloudModel(cloudModel), _userModel(userModel) {}

    void Initialize() override;

  private:
    void OnSceneButton(const std::string& sceneName);

    WheelView& _wheelView;
    Project::Model::CloudModel& _cloudModel;
    [[maybe_unused]] Project::Model::UserModel& _userModel;
    std::shared_ptr<platform::ui::SoundController> _music;
};

}  // namespace zorp::Scene::Home::Wheel
