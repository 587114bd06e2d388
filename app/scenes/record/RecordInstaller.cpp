/*
 * Registers what the Record scene's objects need to find each other: signals, views, presenters
 * and the shared model. The views already exist and are bound as instances, while the container
 * creates the rest. The view pointers must be set before InstallBindings runs.
 */
#include "app/scenes/record/RecordInstaller.h"

#include "app/scenes/record/ControllerPresenter.h"
#include "app/scenes/record/ItemPresenter.h"
#include "app/scenes/record/PagePresenter.h"
#include "app/scenes/record/RecordModel.h"
#include "app/scenes/record/RecordPresenter.h"
#include "app/scenes/record/RecordSignals.h"
#include "platform/di/Container.h"
#include "platform/di/SignalBus.h"

namespace zorp::Scene::Record {

void RecordInstaller::InstallBindings(platform::di::Container& container) {
    using namespace Signal;
    // Signals are declared before the presenters are bound, because the presenters subscribe to
    // them on the bus.
    container.DeclareSignal<ClickStartSignal>();
    container.DeclareSignal<ShowAskExitSignal>();
    container.DeclareSignal<ShowCoverRecordSignal>();
    container.DeclareSignal<ShowNoRecordSignal>();
    container.DeclareSignal<ShowReadyRecordSignal>();
    container.DeclareSignal<ShowTimeUpSignal>();
    container.DeclareSignal<ShowCountdownSignal>();
    container.DeclareSignal<CountdownCompletedSignal>();
    container.DeclareSignal<ShowNoMicrophoneSignal>();

    container.BindInterfacesAndSelfTo<RecordView>().FromInstance(recordView);
    container.BindInterfacesAndSelfTo<View::ControllerView>().FromInstance(controllerView);
    container.BindInterfacesAndSelfTo<View::ItemView>().FromInstance(itemView);
    container.BindInterfacesAndSelfTo<View::PageView>().FromInstance(pageView);

    // The order of these presenter bindings matters: RecordPresenter has to come first so that the
    // model is filled before the others initialise.
    container.BindInterfacesAndSelfTo<RecordPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Presenter::ControllerPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Presenter::PagePresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Presenter::ItemPresenter>().AsSingle();
    // Single, so all presenters work on the same page, flags and recordings. Binding its
    // interfaces also registers its Dispose with the container.
    container.BindInterfacesAndSelfTo<Model::RecordModel>().AsSingle();
}

}  // namespace zorp::Scene::Record
