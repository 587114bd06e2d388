/*
 * Takes the app-wide container through the states Fresh, Built and Disposed. Installers are
 * accepted only while Fresh; Build runs them in order on the container and then builds it. Once
 * Built or Disposed, only Reset leads back to Fresh, with no installers and a new container.
 */
#include "platform/di/ProjectContext.h"

#include <utility>

#include "platform/engine/FrameLoop.h"

namespace platform::di {

ProjectContext::ProjectContext() : container_(std::make_unique<Container>()) {}

ProjectContext::~ProjectContext() {
    Dispose();
}

ProjectContext& ProjectContext::Get() {
    // Never destroyed: tearing down at exit would run presenters after the log is gone.
    // The run ends with an explicit Dispose().
    static ProjectContext* context = [] {
        auto* created = new ProjectContext();
        engine::FrameLoop::Get().OnReset([created] { created->Reset(); });
        return created;
    }();
    return *context;
}

Installer& ProjectContext::AddInstaller(std::unique_ptr<Installer> installer) {
    if (state_ != State::Fresh)
        throw DiError("Cannot add an installer: the project context is already built");
    if (!installer) throw DiError("Cannot add an empty installer to the project context");
    installers_.push_back(std::move(installer));
    return *installers_.back();
}

void ProjectContext::AddInstaller(std::function<void(Container&)> install) {
    AddInstaller(Installer::FromFunction(std::move(install)));
}

void ProjectContext::Build() {
    if (state_ != State::Fresh) throw DiError("The project context is built only once");
    try {
        for (auto& installer : installers_) installer->InstallBindings(*container_);
        container_->Build();
    } catch (...) {
        // After a failure the state is still Fresh and the installers are kept, so Build can be
        // called again; the new container keeps bindings of the failed attempt from being added
        // twice.
        container_->Dispose();
        container_ = std::make_unique<Container>();
        throw;
    }
    state_ = State::Built;
}

void ProjectContext::Dispose() {
    // A repeated call does nothing, which lets the destructor and Reset call this after an
    // explicit Dispose.
    if (state_ == State::Disposed) return;
    container_->Dispose();
    state_ = State::Disposed;
}

void ProjectContext::Reset() {
    Dispose();
    installers_.clear();
    container_ = std::make_unique<Container>();
    state_ = State::Fresh;
}

}  // namespace platform::di
