/*
 * Builds one scene's container as a child of the project's container. Build binds the scene's
 * SignalBus, runs the installers in order, then builds the container. used_ stays true after
 * Dispose, so a context that was built once cannot be built again.
 */
#include "platform/di/SceneContext.h"

#include <utility>

#include "platform/di/SignalBus.h"

namespace platform::di {

SceneContext::SceneContext(std::string name, ProjectContext& project)
    : name_(std::move(name)), project_(&project) {}

SceneContext::~SceneContext() {
    Dispose();
}

Installer& SceneContext::AddInstaller(std::unique_ptr<Installer> installer) {
    if (used_) throw DiError("Cannot add an installer: scene context \"" + name_ + "\" is already built");
    if (!installer) throw DiError("Cannot add an empty installer to scene context \"" + name_ + "\"");
    installers_.push_back(std::move(installer));
    return *installers_.back();
}

void SceneContext::AddInstaller(std::function<void(Container&)> install) {
    AddInstaller(Installer::FromFunction(std::move(install)));
}

void SceneContext::Build() {
    if (used_) throw DiError("Scene context \"" + name_ + "\" is built only once");
    // Comes before used_ is set: if the project build throws, this context is untouched and can
    // still be built.
    if (!project_->IsBuilt()) project_->Build();
    // Set before the installers run, so one that calls AddInstaller here gets an error instead of
    // growing installers_ while the loop below walks it.
    used_ = true;
    container_ = std::make_unique<Container>(&project_->GetContainer());
    try {
        SignalBus::Install(*container_);
        for (auto& installer : installers_) installer->InstallBindings(*container_);
        container_->Build();
    } catch (...) {
        container_.reset();  // disposes what was made
        used_ = false;
        throw;
    }
}

void SceneContext::Dispose() {
    // The container object itself stays, which is why IsBuilt also asks IsDisposed.
    if (container_) container_->Dispose();
}

Container& SceneContext::GetContainer() {
    if (!IsBuilt()) throw DiError("Scene context \"" + name_ + "\" is not built");
    return *container_;
}

}  // namespace platform::di
