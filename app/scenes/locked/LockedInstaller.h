#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Locked {

// The "Locked" scene's context: its presenter (the view is bound by the scene data).
class LockedInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Locked
