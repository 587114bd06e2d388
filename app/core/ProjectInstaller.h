#pragma once

#include "platform/di/Installer.h"

namespace zorp::Project {

// The app-lifetime bindings of the project context, in this order: the project's signal bus
// with ChangeSceneSignal and UpdateLockedTimeSignal declared; AsyncProcessor on a new object that
// survives scene changes; ProjectPresenter and AppManager, initialised and disposed by the
// context; then ProjectModel, PageModel, LockModel, CloudModel and UserModel, made eagerly when
// the context is built. Constructor needs fix the creation order: ProjectModel and LockModel
// before UserModel (which stores the language code on first start), UserModel before
// CloudModel (which picks its cloud domain from that code). Needs ProjectSettingsInstaller.
class ProjectInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Project
