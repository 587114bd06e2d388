#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Start {

// The start scene has no settings of its own.
class StartSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Start
