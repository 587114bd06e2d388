#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/FrameLoop.h"

namespace platform::engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

// Scenes by name. A scene is registered with a builder that makes its root objects (every
// GameObject::Create without a parent inside it lands in that scene).
//
// Loads and unloads happen in the frame loop's SceneLoading phase: LoadScene completes in the
// next SceneLoading phase (the same frame when asked before that phase, else the next frame).
// Loading a scene, in order: Single mode unloads every other scene (not the surviving one);
// the builder runs; Awake/OnEnable of the new objects; the scene-built handlers (where a DI
// context is built); the scene-loaded listeners; Start follows in that frame's Start phase.
// Unloading, in order: OnDisable of its objects; the scene-unloading handlers (where a DI
// context is disposed); OnDestroy and freeing of its objects; the scene-unloaded listeners.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void RegisterScene(std::string name, Builder builder);
    static bool IsRegistered(std::string_view name);

    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Progress rises over LoadingFrames() SceneLoading phases to 0.9; with activation allowed the
    // scene is activated in the phase that reaches 0.9, else in the first phase after it is
    // allowed. Activations keep the order the loads were asked in.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    static Scene* GetActiveScene();  // an empty "Untitled" scene when nothing is loaded yet
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);  // the first loaded one, or null
    static Scene* GetSceneAt(int index);
    static int SceneCount();  // loaded scenes, the surviving scene not counted

    static int LoadingFrames();
    static void SetLoadingFrames(int frames);  // at least 1; 3 unless set

    static HookId AddSceneBuiltHandler(std::function<void(Scene&)> handler);
    static HookId AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener);
    static HookId AddSceneUnloadingHandler(std::function<void(Scene&)> handler);
    static HookId AddSceneUnloadedListener(std::function<void(Scene&)> listener);
    static void RemoveHandler(HookId id);
};

}  // namespace platform::engine
