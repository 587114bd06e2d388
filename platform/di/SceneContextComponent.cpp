/*
 * Ties a SceneContext to the life of the scene its component belongs to. Awake registers two
 * SceneManager handlers: one calls Build when the scene is built, the other Dispose when it starts
 * unloading. Installers wait in the component until Build creates the context and hands them over.
 * OnDestroy and the destructor repeat the clean-up, and steps already done are skipped.
 */
#include "platform/di/SceneContextComponent.h"

#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace platform::di {

using engine::SceneManager;

SceneContextComponent::SceneContextComponent() : SceneContextComponent(ProjectContext::Get()) {}

SceneContextComponent::SceneContextComponent(ProjectContext& project) : project_(&project) {}

SceneContextComponent::~SceneContextComponent() {
    RemoveHooks();
    Dispose();
}

Installer& SceneContextComponent::AddInstaller(std::unique_ptr<Installer> installer) {
    if (context_) throw DiError("Cannot add an installer: the scene context is already built");
    if (!installer) throw DiError("Cannot add an empty installer to a scene context");
    installers_.push_back(std::move(installer));
    return *installers_.back();
}

void SceneContextComponent::AddInstaller(std::function<void(Container&)> install) {
    AddInstaller(Installer::FromFunction(std::move(install)));
}

void SceneContextComponent::Awake() {
    scene_ = GameObject()->Scene();
    engine::Handle<SceneContextComponent> self = this;
    builtHook_ = SceneManager::AddSceneBuiltHandler([self](engine::Scene& scene) {
        // The handler receives the scene as an argument, so it must check that this is the
        // component's own before acting.
        if (self && self->scene_.Get() == &scene) self->Build();
    });
    unloadingHook_ = SceneManager::AddSceneUnloadingHandler([self](engine::Scene& scene) {
        if (self && self->scene_.Get() == &scene) self->Dispose();
    });
}

void SceneContextComponent::OnDestroy() {
    RemoveHooks();
    Dispose();
}

void SceneContextComponent::Build() {
    if (context_) throw DiError("Scene context \"" + context_->Name() + "\" is built only once");
    // After a direct call to Build, the scene-built handler would call it again and throw, so it
    // is removed here. Exchanging the id for 0 keeps RemoveHooks from removing it a second time.
    if (builtHook_) SceneManager::RemoveHandler(std::exchange(builtHook_, 0));
    engine::Scene* scene = scene_.Get();
    context_ = std::make_unique<SceneContext>(scene ? scene->Name() : std::string(), *project_);
    for (auto& installer : installers_) context_->AddInstaller(std::move(installer));
    // The moves above left only null pointers behind.
    installers_.clear();
    context_->Build();
}

void SceneContextComponent::Dispose() {
    if (unloadingHook_) SceneManager::RemoveHandler(std::exchange(unloadingHook_, 0));
    // The disposed context is kept, so Context() stays non-null and a later Build still throws.
    if (context_) context_->Dispose();
}

void SceneContextComponent::RemoveHooks() {
    if (builtHook_) SceneManager::RemoveHandler(std::exchange(builtHook_, 0));
    if (unloadingHook_) SceneManager::RemoveHandler(std::exchange(unloadingHook_, 0));
}

SceneContext* SceneContextComponent::Find(engine::Scene& scene) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        auto* found = root->GetComponentInChildren<SceneContextComponent>(true);
        // A component whose context is unbuilt or already disposed is passed over, and the search
        // goes on with the next root.
        if (found && found->context_ && found->context_->IsBuilt()) return found->context_.get();
    }
    return nullptr;
}

}  // namespace platform::di
