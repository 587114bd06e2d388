/*
 * Binds the StartView already held in startView as an instance, then one shared StartPresenter,
 * whose constructor takes that view by reference.
 */
#include "app/scenes/start/StartInstaller.h"

#include "app/scenes/start/StartPresenter.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Start {

void StartInstaller::InstallBindings(platform::di::Container& container) {
    container.BindInterfacesAndSelfTo<StartView>().FromInstance(startView);
    container.BindInterfacesAndSelfTo<StartPresenter>().AsSingle();
}

}  // namespace zorp::Scene::Start
