#pragma once

#include "app/scenes/start/StartView.h"
#include "platform/di/Installer.h"

namespace zorp::Scene::Start {

// The start scene's context: its view as placed in the scene, then its presenter.
class StartInstaller : public platform::di::Installer {
  public:
    StartView* startView = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Start
