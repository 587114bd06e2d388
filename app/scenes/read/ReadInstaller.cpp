/*
 * Binds the Read scene's placed objects as existing instances and its presenters and page model as
 * single ones. The page classes are also bound to their Core interfaces, because ReadPagePresenter
 * asks for the interfaces.
 */
#include "app/scenes/read/ReadInstaller.h"

#include "app/scenes/read/ReadModelController.h"
#include "app/scenes/read/ReadPageController.h"
#include "app/scenes/read/ReadPageModel.h"
#include "app/scenes/read/ReadPagePresenter.h"
#include "app/scenes/read/ReadPageView.h"
#include "app/scenes/read/ReadPresenter.h"
#include "app/scenes/read/ReadStartView.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Read {

void ReadInstaller::InstallBindings(platform::di::Container& container) {
    // The four pointers start as null, so whoever creates the installer has to set them before
    // this runs.
    container.BindInterfacesAndSelfTo<ReadStartView>().FromInstance(readStartView);
    container.BindInterfacesAndSelfTo<Page::ReadPageView, Core::IPageView>().FromInstance(readPageView);
    container.BindInterfacesAndSelfTo<Page::ReadPageController, Core::IPageController>().FromInstance(
        readPageController);
    // Bound without a Core interface: ReadPagePresenter takes this one by its concrete type.
    container.BindInterfacesAndSelfTo<Page::ReadModelController>().FromInstance(readModelController);
    container.BindInterfacesAndSelfTo<ReadPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Page::ReadPagePresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Page::ReadPageModel, Core::IPageModel>().AsSingle();
}

}  // namespace zorp::Scene::Read
