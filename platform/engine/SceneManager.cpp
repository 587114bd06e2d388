/*
 * Queues scene loads and unloads and carries them out in the frame loop's SceneLoading phase. The
 * public calls validate their input and append a Request; ProcessRequests later walks the queue
 * and hands each one to Activate or Unload, which drive the World and call the handler lists.
 * Builders, queue and handlers share one State, reached through S(), which also keeps the phase
 * hook installed. An async load is first stepped over several frames, then held until its
 * operation allows activation.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "platform/engine/BuildScope.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HandlerList.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace platform::engine {
namespace {

constexpr float kHeldProgress = 0.9f;

// One queued load or unload. A synchronous load leaves `operation` null, so only async loads and
// unloads may touch it. `steps` counts the frames an async load has been through.
struct Request {
    enum class Kind { Load, Unload } kind;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool async = false;
    Handle<Scene> target;  // unloads
    std::shared_ptr<AsyncOperation> operation;
    int steps = 0;
    bool finished = false;
};

struct State {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::vector<std::shared_ptr<Request>> requests;
    int loadingFrames = 3;
    HandlerList<Scene&> built;
    HandlerList<Scene&, LoadSceneMode> loaded;
    HandlerList<Scene&> unloading;
    HandlerList<Scene&> unloaded;
    std::uint64_t hooksGeneration = static_cast<std::uint64_t>(-1);
};

void ProcessRequests();

State& S() {
    static State* state = [] {
        auto* created = new State();
        // Clears the members in place, so the State itself and references to it stay valid across
        // a reset.
        FrameLoop::Get().OnReset([created] {
            State& s = *created;
            s.builders.clear();
            s.requests.clear();
            s.loadingFrames = 3;
            s.built.Clear();
            s.loaded.Clear();
            s.unloading.Clear();
            s.unloaded.Clear();
        });
        return created;
    }();
    FrameLoop& loop = FrameLoop::Get();
    // Adds the hook once per loop generation. Without the check each call to S() would add
    // another, and the queue would be processed several times a frame.
    if (state->hooksGeneration != loop.Generation()) {
        state->hooksGeneration = loop.Generation();
        loop.Add(Phase::SceneLoading, [] { ProcessRequests(); });
    }
    return *state;
}

// Returns a separate list, so callers can unload scenes while walking it.
std::vector<Scene*> LoadedScenes() {
    std::vector<Scene*> scenes;
    for (const auto& scene : World::Get().Scenes()) {
        if (scene->IsLoaded()) scenes.push_back(scene.get());
    }
    return scenes;
}

void Unload(Scene& scene) {
    if (!scene.IsLoaded()) return;
    World& world = World::Get();
    // The order matters: objects are disabled first, the unloading handlers then still find them
    // present, and the unloaded listeners run after they are destroyed. RemoveScene comes last
    // because both handler lists receive the scene by reference.
    world.DisableScene(scene);
    S().unloading.Invoke("Scene unloading", scene);
    world.DestroySceneObjects(scene);
    S().unloaded.Invoke("Scene unloaded", scene);
    world.RemoveScene(&scene);
}

void Activate(const std::string& name, LoadSceneMode mode) {
    State& s = S();
    auto builder = s.builders.find(name);
    if (builder == s.builders.end()) {
        Log::Error("Scene '" + name + "' cannot be loaded: it is not registered");
        return;
    }
    const SceneManager::Builder build = builder->second;  // a handler may register scenes again
    World& world = World::Get();
    // Reached only once a builder was found, so an unknown name leaves the current scenes in
    // place.
    if (mode == LoadSceneMode::Single) {
        for (Scene* scene : LoadedScenes()) Unload(*scene);
    }
    Scene* scene = world.AddScene(name);
    // Handlers run below can end the scene, so the handle is tested before each use of the pointer
    // after the build.
    Handle<Scene> handle = scene;
    // An additive load takes over as active scene only when there is none.
    if (mode == LoadSceneMode::Single || !world.ActiveSceneIfAny()) world.SetActiveScene(scene);
    // Remembered and put back afterwards, so that a nested build returns to the outer scene. The
    // built handlers still run with the new scene as the building one; the loaded listeners run
    // after the outer one is restored.
    Scene* outer = world.BuildingScene();
    world.SetBuildingScene(scene);
    {
        BuildScope scope;
        try {
            build(*scene);
        } catch (...) {
            // A builder that throws does not undo the load: whatever it made so far stays, and the
            // scene is still marked loaded and announced.
            Log::Error("Scene '" + name +
                       "' failed to build: " + DescribeException(std::current_exception()));
        }
        world.MarkLoaded(*scene);
    }
    if (handle) s.built.Invoke("Scene built", *scene);
    world.SetBuildingScene(outer);
    if (handle) s.loaded.Invoke("Scene loaded", *scene, mode);
}

// Checked when the request is processed rather than when it is queued, because earlier requests
// may have changed what is loaded. With two scenes and an unload queued for both, the first sees 2
// and passes, the second sees 1 and is refused.
bool CanUnload(const Request& request) {
    Scene* scene = request.target.Get();
    if (!scene || !scene->IsLoaded()) {
        Log::Error("Scene '" + request.name + "' cannot be unloaded: it is not loaded");
        return false;
    }
    if (LoadedScenes().size() <= 1) {
        Log::Error("Scene '" + request.name + "' cannot be unloaded: it is the last loaded scene");
        return false;
    }
    return true;
}

void ProcessRequests() {
    State& s = S();
    // Requests made while these run wait for the next frame.
    const auto requests = s.requests;
    const int frames = std::max(1, s.loadingFrames);
    // Keeps async loads in queue order: once one is still waiting, later ones may advance their
    // steps but not activate. Unloads and synchronous loads are not held back by it.
    bool earlierLoadWaiting = false;
    for (const auto& request : requests) {
        if (request->kind == Request::Kind::Unload) {
            const bool ok = CanUnload(*request);
            if (ok) Unload(*request->target);
            request->finished = true;
            // True reports failure, as in FailedOperation.
            request->operation->Complete(!ok);
            continue;
        }
        if (!request->async) {
            Activate(request->name, request->mode);
            request->finished = true;
            continue;
        }
        // With 3 frames the progress reads 0.3, 0.6 and then 0.9. The pass that makes the last
        // step can also activate the scene.
        if (request->steps < frames) {
            ++request->steps;
            // The last step is exactly the held value, so callers may compare with 0.9 directly.
            request->operation->SetProgress(request->steps == frames
                                                 ? kHeldProgress
                                                 : kHeldProgress * static_cast<float>(request->steps) /
                                                       static_cast<float>(frames));
        }
        // Asked again on each pass, so a load held at 0.9 goes ahead in the first pass that finds
        // activation allowed.
        const bool ready = request->steps >= frames && request->operation->AllowSceneActivation();
        if (ready && !earlierLoadWaiting) {
            Activate(request->name, request->mode);
            request->finished = true;
            // Completed after Activate, so the built and loaded handlers have already run by then.
            request->operation->Complete();
        } else {
            earlierLoadWaiting = true;
        }
    }
    // Removes by flag instead of emptying the queue, which keeps waiting loads and requests added
    // by handlers during this pass.
    std::erase_if(s.requests, [](const auto& request) { return request->finished; });
}

// Gives callers an operation that is already complete, so a refused request does not return null.
std::shared_ptr<AsyncOperation> FailedOperation(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>(name);
    operation->Complete(true);
    return operation;
}

}  // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    // Registering a name again replaces its builder.
    S().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
    return S().builders.contains(name);
}

// Only queues the load: the scene does not exist yet when this returns, and the current scenes
// stay until the request is processed.
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    State& s = S();
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: it is not registered");
        return;
    }
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Load;
    request->name = name;
    request->mode = mode;
    s.requests.push_back(std::move(request));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    State& s = S();
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: it is not registered");
        return FailedOperation(name);
    }
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Load;
    request->name = name;
    request->mode = mode;
    request->async = true;
    request->operation = std::make_shared<AsyncOperation>(name);
    s.requests.push_back(request);
    return request->operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Log::Error("Scene '" + name + "' cannot be unloaded: it is not loaded");
        return FailedOperation(name);
    }
    return UnloadSceneAsync(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    State& s = S();
    // IsAlive() is tested before the scene's other state, and the name below is read only from a
    // live scene. The persistent scene is refused here as well.
    if (!scene || !scene->IsAlive() || !scene->IsLoaded() || scene->IsPersistent()) {
        Log::Error("A scene that is not loaded cannot be unloaded");
        return FailedOperation(scene && scene->IsAlive() ? scene->Name() : std::string());
    }
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Unload;
    request->name = scene->Name();
    // Held as a handle, so CanUnload notices if the scene has gone before the request's turn.
    request->target = scene;
    request->operation = std::make_shared<AsyncOperation>(scene->Name());
    s.requests.push_back(request);
    return request->operation;
}

Scene* SceneManager::GetActiveScene() {
    return World::Get().ActiveScene();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->IsAlive() || !scene->IsLoaded() || scene->IsPersistent()) {
        Log::Error("SetActiveScene: the scene is not loaded");
        return false;
    }
    World::Get().SetActiveScene(scene);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* scene : LoadedScenes()) {
        // When several loaded scenes share a name, the first in the World's order is returned.
        if (scene->Name() == name) return scene;
    }
    return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) {
    const auto scenes = LoadedScenes();
    // Indices count loaded scenes only, so they can shift when one is unloaded.
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<std::size_t>(index)];
}

int SceneManager::SceneCount() {
    return static_cast<int>(LoadedScenes().size());
}

int SceneManager::LoadingFrames() {
    return S().loadingFrames;
}
void SceneManager::SetLoadingFrames(int frames) {
    // Zero or less becomes 1. The value is read on every pass, so a change also affects async
    // loads already under way.
    S().loadingFrames = std::max(1, frames);
}

HookId SceneManager::AddSceneBuiltHandler(std::function<void(Scene&)> handler) {
    return S().built.Add(std::move(handler));
}
HookId SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener) {
    return S().loaded.Add(std::move(listener));
}
HookId SceneManager::AddSceneUnloadingHandler(std::function<void(Scene&)> handler) {
    return S().unloading.Add(std::move(handler));
}
HookId SceneManager::AddSceneUnloadedListener(std::function<void(Scene&)> listener) {
    return S().unloaded.Add(std::move(listener));
}

void SceneManager::RemoveHandler(HookId id) {
    State& s = S();
    // The id does not tell which list it came from, so they are tried in turn until one reports a
    // removal.
    if (s.built.Remove(id) || s.loaded.Remove(id) || s.unloading.Remove(id)) return;
    s.unloaded.Remove(id);
}

}  // namespace platform::engine
