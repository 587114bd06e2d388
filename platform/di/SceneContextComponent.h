#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/di/Installer.h"
#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Object.h"

namespace platform::engine {
class Scene;
}

namespace platform::di {

// Gives a scene its DI context. The scene data puts one on an object of the scene with the
// scene's installers; the context is built once the scene's objects are built and woken (after
// Awake and OnEnable, before Start) and disposed when the scene starts unloading (after
// OnDisable, before its objects are destroyed), or when this component is destroyed.
// Scenes without one (the loading scene) have no context. A frame-loop reset drops the scene's
// objects without their hooks, so the context is disposed from this component's destructor and
// the views may be gone by then: a Dispose should only release what its object holds.
class SceneContextComponent final : public engine::Component {
public:
    SceneContextComponent();
    explicit SceneContextComponent(ProjectContext& project);
    ~SceneContextComponent() override;

    Installer& AddInstaller(std::unique_ptr<Installer> installer);
    void AddInstaller(std::function<void(Container&)> install);

    // Null until built.
    SceneContext* Context() const { return context_.get(); }
    // The built context of `scene` (the first such component in it), or null.
    static SceneContext* Find(engine::Scene& scene);

    // Builds at once, for a component added after its scene finished loading.
    void Build();
    void Dispose();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RemoveHooks();

    ProjectContext* project_;
    std::vector<std::unique_ptr<Installer>> installers_;
    std::unique_ptr<SceneContext> context_;
    engine::Handle<engine::Scene> scene_;
    engine::HookId builtHook_ = 0;
    engine::HookId unloadingHook_ = 0;
};

}  // namespace platform::di
