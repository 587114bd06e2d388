#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Cloud {

// The Cloud scene has no settings of its own.
class CloudSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Cloud
