/*
 * Binds the objects already placed in the scene as instances and the model, presenter and factory
 * as singles, so the presenter resolves the same model and views as everyone else.
 */
#include "app/scenes/show/ShowInstaller.h"

#include "app/scenes/show/ColorableObject.h"
#include "app/scenes/show/ShowModel.h"
#include "app/scenes/show/ShowPresenter.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Show {

void ShowInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<ShowModel>().AsSingle();
    // The loader and all view pointers must be set before this runs, since each is dereferenced
    // here.
    container.BindInstance(*dataSetLoader);
    container.BindInstance(*showView);
    container.BindInstance(*descriptionView);
    container.BindInstance(*countdownView);
    container.BindInstance(*screenshotView);
    container.BindInstance(*picturePreviewView);
    container.BindInterfacesAndSelfTo<ShowPresenter>().AsSingle();
    container.Bind<ColorableObject::Factory>().AsSingle();
}

}  // namespace zorp::Scene::Show
