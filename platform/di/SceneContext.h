#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/di/Container.h"
#include "platform/di/Installer.h"
#include "platform/di/ProjectContext.h"

namespace platform::di {

// One scene's context: a child of the project container (so it resolves the project's bindings)
// with a SignalBus of its own that reaches the project's bus. Built when its scene has loaded,
// building the project context first if nobody has; disposed when the scene unloads (its
// presenters disposed, then everything it owns freed).
class SceneContext {
public:
    explicit SceneContext(std::string name = {}, ProjectContext& project = ProjectContext::Get());
    ~SceneContext();
    SceneContext(const SceneContext&) = delete;
    SceneContext& operator=(const SceneContext&) = delete;

    const std::string& Name() const { return name_; }

    // Installers run in the order they were added, after the scene's signal bus is bound.
    Installer& AddInstaller(std::unique_ptr<Installer> installer);
    void AddInstaller(std::function<void(Container&)> install);

    // A failed build is disposed and rethrown; the context is then as if never built.
    void Build();
    bool IsBuilt() const { return container_ && !container_->IsDisposed(); }
    void Dispose();

    // Valid while built.
    Container& GetContainer();

private:
    std::string name_;
    ProjectContext* project_;
    std::vector<std::unique_ptr<Installer>> installers_;
    std::unique_ptr<Container> container_;
    bool used_ = false;
};

}  // namespace platform::di
