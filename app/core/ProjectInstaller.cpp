/*
 * Fills the container with recipes, most of which build nothing yet: presenters and models get
 * their constructor arguments by type when the container makes them. A new constructor argument
 * therefore needs its own binding in the context.
 */
#include "app/core/ProjectInstaller.h"

#include "app/cloud/CloudModel.h"
#include "app/core/AppManager.h"
#include "app/core/AsyncProcessor.h"
#include "app/core/ChangeSceneSignal.h"
#include "app/core/LockModel.h"
#include "app/core/PageModel.h"
#include "app/core/ProjectModel.h"
#include "app/core/ProjectPresenter.h"
#include "app/core/UpdateLockedTimeSignal.h"
#include "app/core/UserModel.h"
#include "platform/di/Container.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/GameObject.h"

namespace zorp::Project {

void ProjectInstaller::InstallBindings(platform::di::Container& container) {
    using namespace Model;
    platform::di::SignalBus::Install(container);
    container.DeclareSignal<Signal::ChangeSceneSignal>();
    container.DeclareSignal<Signal::UpdateLockedTimeSignal>();

    // A component must sit on a game object, so the binding makes one; without DontDestroyOnLoad
    // the next scene change would destroy both.
    container.Bind<AsyncProcessor>().FromMethod([] {
        auto* object = platform::engine::GameObject::Create("AsyncProcessor");
        platform::engine::Object::DontDestroyOnLoad(object);
        return object->AddComponent<AsyncProcessor>();
    });
    container.BindInterfacesAndSelfTo<ProjectPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Manager::AppManager>().AsSingle();

    // NonLazy builds a model even if nothing asks for it, which matters for UserModel, whose
    // constructor writes preferences.
    container.Bind<ProjectModel>().AsSingle().NonLazy();
    container.Bind<PageModel>().AsSingle().NonLazy();
    container.Bind<LockModel>().AsSingle().NonLazy();
    container.Bind<CloudModel>().AsSingle().NonLazy();
    container.Bind<UserModel>().AsSingle().NonLazy();
}

}  // namespace zorp::Project
