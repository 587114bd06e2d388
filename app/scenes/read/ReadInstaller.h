#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Read {

class ReadStartView;
namespace Page {
class ReadPageView;
class ReadPageController;
class ReadModelController;
}  // namespace Page

// The Read scene's context: the four views placed in the scene, then the two presenters and the
// page cursor.
class ReadInstaller : public platform::di::Installer {
  public:
    ReadStartView* readStartView = nullptr;
    Page::ReadPageView* readPageView = nullptr;
    Page::ReadPageController* readPageController = nullptr;
    Page::ReadModelController* readModelController = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

// The Read scene has no settings of its own.
class ReadSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Read
