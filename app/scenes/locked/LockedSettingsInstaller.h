#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Locked {

// The "Locked" scene has no settings of its own.
class LockedSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Locked
