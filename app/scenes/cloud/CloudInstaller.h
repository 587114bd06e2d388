#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Cloud {

// The Cloud scene's context: its five signals and its four presenters, initialised in binding
// order (CloudPresenter first, so its view switch runs before the others' handlers of a signal).
// The views are bound by the scene data.
class CloudInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Cloud
