/*
 * Declares the signals that the Cloud presenters exchange and binds the presenters under their own
 * types and their interfaces, which is how their Initialize and Dispose are reached.
 */
#include "app/scenes/cloud/CloudInstaller.h"

#include "app/scenes/cloud/CapturePresenter.h"
#include "app/scenes/cloud/CloudPresenter.h"
#include "app/scenes/cloud/CloudSignals.h"
#include "app/scenes/cloud/DetailPresenter.h"
#include "app/scenes/cloud/UploadPresenter.h"
#include "platform/di/Container.h"
#include "platform/di/SignalBus.h"

namespace zorp::Scene::Cloud {

void CloudInstaller::InstallBindings(platform::di::Container& container) {
    container.DeclareSignal<signal::OpenUploadViewSignal>();
    container.DeclareSignal<signal::SubmitCaptureSignal>();
    container.DeclareSignal<signal::CancelCaptureSignal>();
    container.DeclareSignal<signal::CancelUploadSignal>();
    container.DeclareSignal<signal::OpenCaptureSignal>();
    // CloudPresenter takes the other three by reference, so each must be single: the objects it
    // shows and hides are then the ones that handle the signals.
    container.BindInterfacesAndSelfTo<CloudPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<presenter::DetailPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<presenter::UploadPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<presenter::CapturePresenter>().AsSingle();
}

}  // namespace zorp::Scene::Cloud
