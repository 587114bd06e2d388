#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/di/Container.h"
#include "platform/di/Installer.h"

namespace platform::di {

// The app-lifetime context: built once (by the start-up code, or by the first scene context
// that needs it) from the installers given before, disposed at the end of the run.
// `Get()` is the app's one; a frame-loop reset disposes it and leaves it fresh and unbuilt.
class ProjectContext {
public:
    ProjectContext();
    ~ProjectContext();
    ProjectContext(const ProjectContext&) = delete;
    ProjectContext& operator=(const ProjectContext&) = delete;

    static ProjectContext& Get();

    // Installers run in the order they were added (before Build only).
    Installer& AddInstaller(std::unique_ptr<Installer> installer);
    void AddInstaller(std::function<void(Container&)> install);

    // Runs the installers, then builds the container. A failed build is disposed and rethrown.
    void Build();
    bool IsBuilt() const { return state_ == State::Built; }
    void Dispose();
    // Disposes, forgets the installers, and starts over with an empty container.
    void Reset();

    Container& GetContainer() { return *container_; }

private:
    enum class State { Fresh, Built, Disposed };

    std::vector<std::unique_ptr<Installer>> installers_;
    std::unique_ptr<Container> container_;
    State state_ = State::Fresh;
};

}  // namespace platform::di
