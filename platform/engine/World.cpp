/*
 * Takes components through their lifecycle, keeps the list of scenes and frees destroyed objects.
 * Additions and changes of activity lead to Wake or TurnOff, and Wake queues a component for the
 * Start phase; the update phases then visit components that are started and on. Destruction has
 * two steps: hooks run and the object is marked dead at once, while its memory goes in the
 * DeferredDestroy phase unless immediate freeing was asked for. Hooks may create or destroy
 * objects in the middle of a pass, so registry and queue slots are set to null rather than erased,
 * and snapshots carry tokens.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace platform::engine {
namespace {

constexpr const char* kUntitledScene = "Untitled";
constexpr const char* kPersistentScene = "DontDestroyOnLoad";

// Calls one lifecycle hook; an exception is logged with the hook and object names.
template <class Call>
void Guarded(Component& component, const char* hook, Call&& call) {
    // Catching everything here lets the loops over components go on with the next one after a hook
    // throws.
    try {
        call();
    } catch (...) {
        const GameObject* object = component.GameObject();
        Log::Error(std::string(hook) + " of a component on '" + (object ? object->Name() : std::string()) +
                   "' failed: " + DescribeException(std::current_exception()));
    }
}

// A component with the token that tells whether it is still there.
struct Entry {
    // May dangle once a hook has destroyed the component, so the token is tested before this is
    // dereferenced.
    Component* component;
    AliveToken token;
};

// Pre-order list of the objects under (and including) `root`.
void Collect(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    Transform* transform = root.Transform();
    for (int i = 0; i < transform->ChildCount(); ++i) Collect(*transform->GetChild(i)->GameObject(), out);
}

}  // namespace

World& World::Get() {
    // Never destroyed: objects left at exit must not run their destructors after other statics.
    static World* world = [] {
        auto* created = new World();
        // Registered once, unlike the phase hooks, which EnsureHooks adds again for each new
        // generation of the loop.
        FrameLoop::Get().OnReset([] { Get().Reset(); });
        return created;
    }();
    world->EnsureHooks();
    return *world;
}

World::World() = default;

void World::EnsureHooks() {
    FrameLoop& loop = FrameLoop::Get();
    // Makes repeated calls cheap and keeps a phase from getting the same hook twice within one
    // generation.
    if (hooksGeneration_ == loop.Generation()) return;
    hooksGeneration_ = loop.Generation();
    loop.Add(Phase::Start, [this] { RunStarts(); });
    loop.Add(Phase::Update, [this] { RunUpdates(false); });
    loop.Add(Phase::LateUpdate, [this] { RunUpdates(true); });
    loop.Add(Phase::DeferredDestroy, [this] { RunDeferredDestroy(); });
}

void World::Reset() {
    // Drop everything without running hooks: what they would touch may be gone already.
    resetting_ = true;
    // The registry and the queues hold plain pointers, so they are emptied before the scenes that
    // own the objects go. Destroy does nothing while resetting_ is set.
    components_.clear();
    holes_ = 0;
    iterating_ = 0;
    pendingStart_.clear();
    pendingAwake_.clear();
    buildDepth_ = 0;
    graveyard_.clear();
    delayed_.clear();
    active_ = nullptr;
    building_ = nullptr;
    // Moved to locals so that scenes_ is already empty while the objects in those scenes are being
    // destructed.
    auto scenes = std::move(scenes_);
    scenes_.clear();
    auto persistent = std::move(persistent_);
    scenes.clear();
    persistent.reset();
    resetting_ = false;
}

// ---------------------------------------------------------------- scenes

Scene* World::ActiveScene() {
    // The choice is made lazily: the first loaded scene in list order becomes active and stays so
    // until it is replaced or removed.
    if (!active_) {
        for (const auto& scene : scenes_) {
            if (scene->IsLoaded()) {
                active_ = scene.get();
                break;
            }
        }
    }
    if (!active_) {
        Scene* scene = AddScene(kUntitledScene);
        scene->loaded_ = true;
        active_ = scene;
    }
    return active_;
}

Scene* World::PersistentScene() {
    // Kept outside scenes_, so the searches for a new active scene cannot pick it.
    if (!persistent_) {
        persistent_.reset(new Scene(kPersistentScene));
        persistent_->loaded_ = true;
        persistent_->persistent_ = true;
    }
    return persistent_.get();
}

Scene* World::SceneForNewRoot() {
    return building_ ? building_ : ActiveScene();
}

Scene* World::AddScene(std::string name) {
    scenes_.emplace_back(new Scene(std::move(name)));
    return scenes_.back().get();
}

void World::MarkLoaded(Scene& scene) {
    scene.loaded_ = true;
}

void World::AddRoot(Scene& scene, std::unique_ptr<GameObject> root) {
    GameObject& object = *root;
    object.scene_ = &scene;
    // Cleared before HierarchyChanged, which would otherwise work out the active flag from the old
    // parent.
    object.transform_->parent_ = nullptr;
    scene.roots_.push_back(std::move(root));
    // Comes last because it may run hooks, and these should find the object already among the
    // scene's roots.
    HierarchyChanged(object);
}

// Does nothing for a child object, for a root already in `to`, or for one its scene does not list.
void World::MoveRoot(GameObject& root, Scene& to) {
    Scene* from = root.scene_;
    if (!from || from == &to || root.transform_->parent_) return;
    auto at = std::find_if(from->roots_.begin(), from->roots_.end(),
                           [&](const auto& p) { return p.get() == &root; });
    if (at == from->roots_.end()) return;
    // Ownership is taken out first, so erasing the slot removes an empty pointer and not the
    // object.
    std::unique_ptr<GameObject> owned = std::move(*at);
    from->roots_.erase(at);
    AddRoot(to, std::move(owned));
}

void World::DisableScene(Scene& scene) {
    std::vector<GameObject*> objects;
    for (GameObject* root : scene.GetRootGameObjects()) Collect(*root, objects);
    // The snapshot is complete before the first OnDisable, which may change the component lists.
    // The enabled and active flags stay as they are; only on_ is cleared.
    std::vector<Entry> entries;
    for (GameObject* object : objects) {
        for (auto& component : object->components_) entries.push_back({component.get(), component->Token()});
    }
    for (const Entry& entry : entries) {
        if (entry.token) TurnOff(*entry.component);
    }
}

void World::DestroySceneObjects(Scene& scene) {
    // Hooks run for all these roots before this method frees one, so an OnDestroy that looks at an
    // object under another root still finds its memory in place.
    for (GameObject* root : scene.GetRootGameObjects()) DestroyTree(*root);
    // Free every root, also the ones destroyed earlier and any a destroy hook made here.
    for (int guard = 0; !scene.roots_.empty() && guard < 1000; ++guard) {
        // Working from the back also picks up a root that a hook has just appended.
        GameObject& root = *scene.roots_.back();
        if (root.IsAlive()) DestroyTree(root);
        FreeTree(root);
    }
}

void World::RemoveScene(Scene* scene) {
    DestroySceneObjects(*scene);
    // Cleared before a new active scene is looked for below.
    scene->loaded_ = false;
    auto at = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    if (at == scenes_.end()) return;
    // Holds the scene until the method returns, when active_ and building_ no longer point to it.
    std::unique_ptr<Scene> removed = std::move(*at);
    scenes_.erase(at);
    if (active_ == scene) active_ = nullptr;
    if (building_ == scene) building_ = nullptr;
    // With no other loaded scene active_ stays null, and ActiveScene makes one when next asked.
    if (!active_) {
        for (const auto& other : scenes_) {
            if (other->IsLoaded()) {
                active_ = other.get();
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- lifecycle

void World::Register(Component& component) {
    component.registryIndex_ = components_.size();
    components_.push_back(&component);
}

void World::Unregister(Component& component) {
    // The slot becomes null instead of being erased, because running loops and the registryIndex_
    // of other components depend on positions. A second call finds the index and both flags
    // cleared and does nothing, which FreeTree needs for components that DestroyTree has already
    // unregistered.
    if (component.registryIndex_ != Component::kNotRegistered) {
        components_[component.registryIndex_] = nullptr;
        component.registryIndex_ = Component::kNotRegistered;
        ++holes_;
    }
    if (component.startQueued_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), &component,
                     static_cast<Component*>(nullptr));
        component.startQueued_ = false;
    }
    if (component.awakePending_) {
        std::replace(pendingAwake_.begin(), pendingAwake_.end(), &component,
                     static_cast<Component*>(nullptr));
        component.awakePending_ = false;
    }
}

void World::ComponentAdded(Component& component) {
    Register(component);
    // During a build Awake is held back until the outermost EndBuild, so it sees the finished
    // objects.
    if (buildDepth_ > 0) {
        component.awakePending_ = true;
        pendingAwake_.push_back(&component);
        return;
    }
    Wake(component);
}

void World::EndBuild() {
    // Builds nest: after two BeginBuild calls the depth is 2, the first EndBuild lowers it to 1
    // and returns, and the second wakes the components. A call without a matching BeginBuild is
    // ignored.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    std::vector<Entry> pending;
    for (Component* component : pendingAwake_) {
        if (!component) continue;
        // Must be cleared before Wake, which skips components that still have it set.
        component->awakePending_ = false;
        pending.push_back({component, component->Token()});
    }
    // Emptied before hooks run, so a build started inside an Awake collects into a fresh list.
    pendingAwake_.clear();
    for (const Entry& entry : pending) {
        if (entry.token) Wake(*entry.component);
    }
}

// The component's object is active (or it was just added to one): Awake once, then OnEnable.
void World::Wake(Component& component) {
    // HierarchyChanged can get here during a build; the component is then left for EndBuild.
    if (component.awakePending_ || component.destroying_ || !component.IsAlive()) return;
    GameObject& object = *component.gameObject_;
    if (!object.activeInHierarchy_) return;
    const AliveToken token = component.Token();
    if (!component.awoken_) {
        // Set before the call, so an Awake that switches its own object off and on does not run a
        // second time.
        component.awoken_ = true;
        Guarded(component, "Awake", [&] { component.Awake(); });
        // Awake may have destroyed the component or deactivated its object. The token is tested
        // first because the object may be gone too.
        if (!token || !object.activeInHierarchy_) return;
    }
    // on_ is already set if Awake caused a nested Wake, and OnEnable must not run twice in a row.
    if (component.enabled_ && !component.on_) {
        component.on_ = true;
        // Queued ahead of OnEnable, since that hook may destroy the component.
        QueueStart(component);
        Guarded(component, "OnEnable", [&] { component.OnEnable(); });
    }
}

void World::TurnOff(Component& component) {
    // on_ pairs the two hooks: OnDisable runs only after a Wake has turned the component on. It is
    // cleared before the hook, so a nested call returns here.
    if (!component.on_) return;
    component.on_ = false;
    Guarded(component, "OnDisable", [&] { component.OnDisable(); });
}

void World::QueueStart(Component& component) {
    // Start runs once in a component's life, and switching it off and on before then must not
    // queue it twice.
    if (component.started_ || component.startQueued_) return;
    component.startQueued_ = true;
    pendingStart_.push_back(&component);
}

void World::HierarchyChanged(GameObject& object) {
    std::vector<GameObject*> objects;
    Collect(object, objects);
    // Settle every flag first, so hooks see the final state of the whole tree.
    std::vector<GameObject*> changed;
    for (GameObject* at : objects) {
        // Collect lists parents before children, so the parent's flag is already the new one. If
        // the root turns inactive, a child with activeSelf_ true gets true && false, which is
        // false.
        const Transform* parent = at->transform_->parent_;
        const bool active = at->activeSelf_ && (parent ? parent->gameObject_->activeInHierarchy_ : true);
        // Objects whose flag stays the same, such as a child that is itself switched off, get no
        // hooks.
        if (active != at->activeInHierarchy_) {
            at->activeInHierarchy_ = active;
            changed.push_back(at);
        }
    }
    std::vector<Entry> entries;
    for (GameObject* at : changed) {
        for (auto& component : at->components_) {
            if (component.get() != at->transform_) entries.push_back({component.get(), component->Token()});
        }
    }
    for (const Entry& entry : entries) {
        if (!entry.token) continue;
        // Read again at each turn, because an earlier hook may have switched this object back.
        if (entry.component->gameObject_->activeInHierarchy_) {
            Wake(*entry.component);
        } else {
            TurnOff(*entry.component);
        }
    }
}

void World::SetEnabled(Component& component, bool enabled) {
    if (component.enabled_ == enabled) return;
    component.enabled_ = enabled;
    if (!component.IsAlive() || component.destroying_) return;
    if (enabled) {
        // Before Awake, setting the flag is enough: the Wake that later runs Awake reads enabled_
        // afterwards.
        if (component.awoken_) Wake(component);
    } else {
        TurnOff(component);
    }
}

void World::RunStarts() {
    // Components that Start creates are started in the same pass, before any update sees them.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* component = pendingStart_[i];
        if (!component) continue;
        // Slot and flag are cleared before the checks, so a component dropped here because it is
        // off can be queued again by its next Wake.
        pendingStart_[i] = nullptr;
        component->startQueued_ = false;
        if (component->started_ || !component->IsActiveAndEnabled()) continue;  // queued again when enabled
        // Set before the call, so a Start that throws is not tried again.
        component->started_ = true;
        Guarded(*component, "Start", [&] { component->Start(); });
    }
    pendingStart_.clear();
}

void World::RunUpdates(bool late) {
    // Holds off Compact, which would shift the slots this loop counts through.
    ++iterating_;
    // Fixed at the start: components added during the pass are not visited in it.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components_[i];
        // Checked at each component's turn, so one that was disabled or destroyed earlier in the
        // pass is skipped.
        if (!component || !component->started_ || !component->on_) continue;
        if (late) {
            Guarded(*component, "LateUpdate", [&] { component->LateUpdate(); });
        } else {
            Guarded(*component, "Update", [&] { component->Update(); });
        }
    }
    --iterating_;
}

template <class Hook>
void World::Broadcast(Hook hook, const char* what) {
    ++iterating_;
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components_[i];
        // Unlike RunUpdates this does not ask for started_, so a component that is on but still
        // waiting for Start gets the event.
        if (!component || !component->on_) continue;
        Guarded(*component, what, [&] { hook(*component); });
    }
    --iterating_;
}

void World::BroadcastFocus(bool hasFocus) {
    Broadcast([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); }, "OnApplicationFocus");
}
void World::BroadcastPause(bool paused) {
    Broadcast([paused](Component& c) { c.OnApplicationPause(paused); }, "OnApplicationPause");
}
void World::BroadcastQuit() {
    Broadcast([](Component& c) { c.OnApplicationQuit(); }, "OnApplicationQuit");
}

void World::Compact() {
    if (holes_ == 0 || iterating_ > 0) return;
    // Closes the gaps in creation order and renumbers: [A, null, C] becomes [A, C], and the index
    // of C goes from 2 to 1.
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
    holes_ = 0;
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object& object, bool immediate) {
    if (resetting_ || !object.IsAlive()) return;
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) {
        // Stops a hook that destroys its own object from starting the destruction again.
        if (gameObject->destroying_) return;
        DestroyTree(*gameObject);
        if (immediate) {
            FreeTree(*gameObject);
        } else if (!gameObject->inGraveyard_) {
            // The flag keeps the object from being listed twice and tells FreeTree that there is
            // an entry to clear.
            gameObject->inGraveyard_ = true;
            graveyard_.push_back(gameObject);
        }
        return;
    }
    auto* component = dynamic_cast<Component*>(&object);
    if (!component || component->destroying_) return;
    if (component == component->gameObject_->transform_) {
        Log::Error("The Transform of '" + component->gameObject_->Name() +
                   "' cannot be destroyed; destroy its object instead");
        return;
    }
    DestroyComponent(*component);
    if (immediate) {
        FreeComponent(*component);
    } else if (!component->inGraveyard_) {
        component->inGraveyard_ = true;
        graveyard_.push_back(component);
    }
}

void World::DestroyLater(Object& object, double delaySeconds) {
    // The object stays fully alive until then. At time 10.0 a delay of 2.5 gives 12.5, and the
    // token lets RunDeferredDestroy skip an object that has gone sooner.
    delayed_.push_back({&object, object.Token(), Time::Scaled() + delaySeconds});
}

void World::DestroyComponent(Component& component) {
    // Set before the hooks, so an OnDisable that enables the component again cannot wake it.
    component.destroying_ = true;
    const AliveToken token = component.Token();
    TurnOff(component);
    // A component that never had Awake gets no OnDestroy either.
    if (token && component.awoken_) Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    Unregister(component);
    component.Kill();
}

void World::DestroyTree(GameObject& root) {
    std::vector<GameObject*> objects;
    Collect(root, objects);
    // A child destroyed earlier stays in the hierarchy until it is freed, and its hooks must not
    // run again.
    std::erase_if(objects, [](GameObject* o) { return !o->IsAlive() || o->destroying_; });
    std::vector<Entry> entries;
    for (GameObject* object : objects) {
        object->destroying_ = true;
        for (auto& component : object->components_) {
            if (component.get() != object->transform_)
                entries.push_back({component.get(), component->Token()});
        }
    }
    // All OnDisable calls come before the first OnDestroy, so no component of the tree is still on
    // when its neighbours are torn down.
    for (const Entry& entry : entries) {
        if (entry.token) TurnOff(*entry.component);
    }
    for (const Entry& entry : entries) {
        // An earlier hook may have destroyed this component by itself, in which case its OnDestroy
        // has already had its turn.
        if (!entry.token || entry.component->destroying_) continue;
        entry.component->destroying_ = true;
        if (entry.component->awoken_) {
            Guarded(*entry.component, "OnDestroy", [&] { entry.component->OnDestroy(); });
        }
    }
    for (GameObject* object : objects) {
        // Walks the current lists and not the snapshot, which covers the Transform and components
        // that a hook added meanwhile.
        for (auto& component : object->components_) {
            if (!component->IsAlive()) continue;
            component->destroying_ = true;
            Unregister(*component);
            component->Kill();
        }
        object->Kill();
    }
}

void World::ForgetGraveyardEntry(Object* object) {
    // Nulls the entry because RunDeferredDestroy may be walking the list. With [parent, child]
    // queued, freeing the parent also frees the child, whose entry would otherwise dangle.
    std::replace(graveyard_.begin(), graveyard_.end(), object, static_cast<Object*>(nullptr));
}

void World::FreeTree(GameObject& root) {
    std::vector<GameObject*> objects;
    Collect(root, objects);
    for (GameObject* object : objects) {
        if (object->inGraveyard_) ForgetGraveyardEntry(object);
        for (auto& component : object->components_) {
            Unregister(*component);
            if (component->inGraveyard_) ForgetGraveyardEntry(component.get());
        }
    }
    std::unique_ptr<GameObject> owned;
    Transform* parent = root.transform_->parent_;
    // The owning list is the parent's children, or the scene's roots for an object without a
    // parent.
    auto& list = parent ? parent->children_ : root.scene_->roots_;
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &root; });
    if (at == list.end()) return;
    owned = std::move(*at);
    // The slot goes before the object does, so destructors do not meet a half-removed entry in
    // this list.
    list.erase(at);
    owned.reset();
}

void World::FreeComponent(Component& component) {
    Unregister(component);
    if (component.inGraveyard_) ForgetGraveyardEntry(&component);
    auto& list = component.gameObject_->components_;
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
    if (at == list.end()) return;
    // Frees the component on return, after its slot has left the list.
    std::unique_ptr<Component> owned = std::move(*at);
    list.erase(at);
}

void World::RunDeferredDestroy() {
    const double now = Time::Scaled();
    if (!delayed_.empty()) {
        std::vector<Delayed> due;
        std::vector<Delayed> later;
        // Entries are sorted out before a hook runs, so a DestroyLater made by one lands in the
        // new delayed_ and waits for a later pass. The 1e-9 absorbs rounding: a due time of 0.1 +
        // 0.2, slightly above 0.3, still counts as reached at 0.3.
        for (auto& entry : delayed_) (entry.due <= now + 1e-9 ? due : later).push_back(entry);
        delayed_ = std::move(later);
        for (auto& entry : due) {
            if (entry.token) Object::Destroy(entry.object);
        }
    }
    // The size is read each round, so objects that join the graveyard during the pass are freed in
    // it as well.
    for (std::size_t i = 0; i < graveyard_.size(); ++i) {
        Object* object = graveyard_[i];
        if (!object) continue;
        graveyard_[i] = nullptr;
        if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
            // Slot and flag are cleared first, which saves FreeTree a search for an entry already
            // dealt with.
            gameObject->inGraveyard_ = false;
            FreeTree(*gameObject);
        } else if (auto* component = dynamic_cast<Component*>(object)) {
            component->inGraveyard_ = false;
            FreeComponent(*component);
        }
    }
    graveyard_.clear();
    Compact();
}

}  // namespace platform::engine
