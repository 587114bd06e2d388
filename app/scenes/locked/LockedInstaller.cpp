/*
 * Binds the presenter as a single instance, reachable by its own type and by its interfaces.
 */
#include "app/scenes/locked/LockedInstaller.h"

#include "app/scenes/locked/LockedPresenter.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Locked {

void LockedInstaller::InstallBindings(platform::di::Container& container) {
    container.BindInterfacesAndSelfTo<LockedPresenter>().AsSingle();
}

}  // namespace zorp::Scene::Locked
