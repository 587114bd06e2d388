/*
 * Pins down when component hooks run and when destroyed objects really go away. Recorder
 * components append "name:Hook" entries to one shared event list, and the tests compare that list
 * with the exact expected sequence. Calls such as activating, enabling or destroying run their
 * hooks at once, while Start and the updates wait for a frame to be stepped. Destroying has two
 * steps: the object counts as dead immediately, and its memory is released in a deferred phase at
 * the end of the frame.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/BuildScope.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

using enginetest::Events;
using enginetest::Recorder;
using platform::engine::Behaviour;
using platform::engine::BuildScope;
using platform::engine::FrameLoop;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Object;
using platform::engine::Phase;

// Tells when its memory goes.
class FreeProbe : public Behaviour {
public:
    // The flag belongs to the test and must outlive the component, because the destructor writes
    // through this pointer.
    explicit FreeProbe(bool* freed) : freed_(freed) {}
    ~FreeProbe() override { *freed_ = true; }

private:
    bool* freed_;
};

class LifecycleTest : public testsupport::FrameTest {
protected:
    // Shared by the recorders of a test, so the order between different components can be checked
    // as well as the order within one.
    Events events;
};

TEST_F(LifecycleTest, HooksRunInLifecycleOrderAcrossFrames) {
    GameObject* object = GameObject::Create("A");
    object->AddComponent<Recorder>(&events, "a");
    EXPECT_EQ(events, (Events{"a:Awake", "a:OnEnable"})) << "woken at once when added to an active object";
    Frames(2);
    // Destroy runs OnDisable and OnDestroy before it returns, so both are in the list without
    // another frame.
    Object::Destroy(object);
    EXPECT_EQ(events, (Events{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update",
                              "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    Frames(1);
    // Two wake hooks, one Start, two updates and two late updates, then two teardown hooks make 9.
    // The extra frame must add nothing.
    EXPECT_EQ(events.size(), 9u) << "a destroyed component gets no more updates";
}

TEST_F(LifecycleTest, ComponentsUpdateInCreationOrderAndDisabledOnesAreSkipped) {
    GameObject* first = GameObject::Create("First");
    GameObject* second = GameObject::Create("Second");
    // Components are added in the order b, a, c across two objects. Grouping by object would give
    // a, b, c or b, c, a, so the expected order can only come from creation.
    second->AddComponent<Recorder>(&events, "b");
    auto* a = first->AddComponent<Recorder>(&events, "a");
    second->AddComponent<Recorder>(&events, "c");
    Frames(1);
    events.clear();
    a->SetEnabled(false);
    EXPECT_EQ(events, (Events{"a:OnDisable"}));
    events.clear();
    Frames(1);
    EXPECT_EQ(events, (Events{"b:Update", "c:Update", "b:LateUpdate", "c:LateUpdate"}));
    events.clear();
    // Enabling again returns the component to its old place between b and c instead of putting it
    // at the end.
    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(events, (Events{"a:OnEnable", "b:Update", "a:Update", "c:Update", "b:LateUpdate",
                              "a:LateUpdate", "c:LateUpdate"}))
        << "order is creation order (b, a, c), not object order";
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsInTheNextStartPhase) {
    GameObject* host = GameObject::Create("Host");
    auto* spawner = host->AddComponent<Recorder>(&events, "spawner");
    bool spawned = false;
    spawner->onUpdate = [&] {
        // Without this check the callback would add another component on every frame.
        if (spawned) return;
        spawned = true;
        host->AddComponent<Recorder>(&events, "late");
    };
    Frames(1);
    // The new component wakes inside the spawner's update, but this frame's start phase has
    // passed. It therefore sits out both update phases until it has been started.
    EXPECT_EQ(events, (Events{"spawner:Awake", "spawner:OnEnable", "spawner:Start", "spawner:Update",
                              "late:Awake", "late:OnEnable", "spawner:LateUpdate"}))
        << "no update or late update before Start";
    events.clear();
    Frames(1);
    EXPECT_EQ(events, (Events{"late:Start", "spawner:Update", "late:Update", "spawner:LateUpdate",
                              "late:LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentMadeInStartStartsBeforeItsFirstUpdateInTheSameFrame) {
    GameObject* host = GameObject::Create("Host");
    auto* maker = host->AddComponent<Recorder>(&events, "maker");
    // The start phase also picks up components added while it is running, unlike one added during
    // Update, which has to wait a frame.
    maker->onStart = [&] { host->AddComponent<Recorder>(&events, "made"); };
    Frames(1);
    EXPECT_EQ(events,
              (Events{"maker:Awake", "maker:OnEnable", "maker:Start", "made:Awake", "made:OnEnable",
                      "made:Start", "maker:Update", "made:Update", "maker:LateUpdate", "made:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivatedAndDeactivationDisablesTheSubtree) {
    GameObject* parent = GameObject::Create("Parent");
    // Done before the child exists, so the child's components are added under an inactive ancestor
    // and have not been woken yet.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", parent);
    child->AddComponent<Recorder>(&events, "child");
    auto* disabled = child->AddComponent<Recorder>(&events, "disabled");
    disabled->SetEnabled(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is still true. Only the parent's state keeps it inactive, which is why
    // activating the parent is enough to wake it.
    EXPECT_TRUE(child->ActiveSelf());
    Frames(1);
    EXPECT_TRUE(events.empty()) << "nothing runs on an inactive object, not even Awake";

    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"child:Awake", "child:OnEnable", "disabled:Awake"}))
        << "Awake runs for a disabled component too, OnEnable does not";
    // Lets the pending Start and the first updates run, so that the list cleared next does not
    // hide them in the later checks.
    Frames(1);
    events.clear();
    parent->SetActive(false);
    // The disabled component was not enabled before, so it gets no OnDisable when the subtree goes
    // inactive.
    EXPECT_EQ(events, (Events{"child:OnDisable"}));
    events.clear();
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"child:OnEnable"})) << "Awake runs only once";
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsStartStartsWhenEnabledAgain) {
    auto* recorder = GameObject::Create("A")->AddComponent<Recorder>(&events, "a");
    recorder->SetEnabled(false);
    // Start is held back while the component is disabled, but it is not lost: it runs in the first
    // frame after the component is enabled again.
    Frames(2);
    EXPECT_EQ(events, (Events{"a:Awake", "a:OnEnable", "a:OnDisable"}));
    events.clear();
    recorder->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(events, (Events{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, BuildScopeWakesTheWholeTreeAfterItIsBuilt) {
    GameObject* child = nullptr;
    {
        // While the scope is open, added components are not woken. Closing it wakes the finished
        // tree, parent before child.
        BuildScope scope;
        GameObject* root = GameObject::Create("Root");
        auto* rootRecorder = root->AddComponent<Recorder>(&events, "root");
        // This hook is set after AddComponent, which works only because the scope delays Awake.
        // Without the scope, Awake would already have run by this line.
        rootRecorder->onAwake = [&] {
            // An editor-made tree is complete when Awake runs: the child is there already.
            events.push_back(root->Transform()->ChildCount() == 1 ? "child-present" : "child-missing");
        };
        child = GameObject::Create("Child", root);
        child->AddComponent<Recorder>(&events, "child");
        // Checked inside the scope, since leaving the block is what triggers the hooks.
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events,
              (Events{"root:Awake", "child-present", "root:OnEnable", "child:Awake", "child:OnEnable"}));
}

TEST_F(LifecycleTest, DestroyedObjectTestsFalseAtOnceAndIsFreedAtTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent);
    child->AddComponent<Recorder>(&events, "child");
    bool freed = false;
    child->AddComponent<FreeProbe>(&freed);
    Handle<GameObject> parentHandle = parent;
    Frames(1);
    events.clear();

    // The last two flags start with the value that would fail the test, so a callback that does
    // not run cannot pass unnoticed.
    bool destroyedDuringFrame = false, freedBeforeDeferredPhase = true, foundAfterDestroy = true;
    auto& loop = FrameLoop::Get();
    loop.Add(
        Phase::Update,
        [&] {
            // The callback stays registered for later frames, when parent would point to freed
            // memory, so it acts once only.
            if (destroyedDuringFrame) return;
            destroyedDuringFrame = true;
            Object::Destroy(parent);
            events.push_back(parentHandle ? "handle-true" : "handle-false");
        },
        100);
    loop.Add(Phase::LateUpdate, [&] { foundAfterDestroy = GameObject::Find("Parent") != nullptr; });
    // Reads the flag in the EndOfFrame phase, which comes before the memory is released. After the
    // frame, the flag must be set.
    loop.Add(Phase::EndOfFrame, [&] { freedBeforeDeferredPhase = freed; });
    Frames(1);
    EXPECT_EQ(events, (Events{"child:Update", "child:OnDisable", "child:OnDestroy", "handle-false"}))
        << "the destroyed child gets no late update";
    EXPECT_FALSE(foundAfterDestroy);
    EXPECT_FALSE(freedBeforeDeferredPhase);
    EXPECT_TRUE(freed);
}

TEST_F(LifecycleTest, DestroyedChildStaysListedUntilTheDeferredPhase) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = GameObject::Create("A", parent);
    GameObject::Create("B", parent);
    // The usual loop over children that destroys each one must reach every child.
    for (int i = 0; i < parent->Transform()->ChildCount(); ++i) {
        Object::Destroy(parent->Transform()->GetChild(i)->GameObject());
    }
    EXPECT_EQ(parent->Transform()->ChildCount(), 2);
    EXPECT_FALSE(a->IsAlive());
    // Children leaves out destroyed entries, while ChildCount and GetChild still include them
    // until the deferred phase.
    EXPECT_TRUE(parent->Transform()->Children().empty());
    Frames(1);
    EXPECT_EQ(parent->Transform()->ChildCount(), 0);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    GameObject* object = GameObject::Create("Temporary");
    object->AddComponent<Recorder>(&events, "t");
    Handle<GameObject> handle = object;
    platform::engine::Time::SetTimeScale(0.5f);
    Object::Destroy(object, 1.0f);
    // The delay counts scaled time, so 1 s at half speed takes 2 s of real time. After 1.9 s the
    // object must still be there.
    Seconds(1.9, 0.1);  // 0.95 s of scaled time
    EXPECT_TRUE(handle);
    // Two more frames of 0.1 s add 0.1 s of scaled time, giving 1.05 s, which is past the delay.
    Frames(2, 0.1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(events.back(), "t:OnDestroy");
}

TEST_F(LifecycleTest, DestroyImmediateFreesAtOnceAndComponentDestroyLeavesTheObject) {
    GameObject* object = GameObject::Create("Host");
    auto* first = object->AddComponent<Recorder>(&events, "first");
    auto* second = object->AddComponent<Recorder>(&events, "second");
    Handle<Recorder> firstHandle = first;
    // Passing a component destroys just that component. Its object and the other recorder stay
    // alive.
    Object::Destroy(first);
    EXPECT_FALSE(firstHandle);
    EXPECT_EQ(object->GetComponent<Recorder>(), second) << "a destroyed component is not found any more";
    Frames(1);
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->GetComponents<Recorder>().size(), 1u);

    Handle<GameObject> objectHandle = object;
    // No frame is run after this, so the checks below see the effect of the call alone.
    Object::DestroyImmediate(object);
    EXPECT_FALSE(objectHandle);
    EXPECT_EQ(GameObject::Find("Host"), nullptr);
    EXPECT_EQ(events.back(), "second:OnDestroy");
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndOthersStillRun) {
    // Created first, so its update throws before the good one's turn. The good update can only
    // appear if the loop carries on after the exception.
    auto* bad = GameObject::Create("Bad")->AddComponent<Recorder>(&events, "bad");
    GameObject::Create("Good")->AddComponent<Recorder>(&events, "good");
    bad->onUpdate = [] { throw std::runtime_error("broken update"); };
    Frames(1);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "broken update"));
    EXPECT_NE(std::find(events.begin(), events.end(), "good:Update"), events.end());
}

TEST_F(LifecycleTest, ResetDropsEveryObjectWithoutRunningHooks) {
    GameObject* object = GameObject::Create("Kept");
    object->AddComponent<Recorder>(&events, "kept");
    Handle<GameObject> handle = object;
    events.clear();
    // Reset clears the handle like a destroy does, but no OnDisable or OnDestroy is recorded.
    FrameLoop::Get().Reset();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(events.empty());
    // The engine's hooks come back for the next objects.
    GameObject::Create("Next")->AddComponent<Recorder>(&events, "next");
    Frames(1);
    EXPECT_EQ(events,
              (Events{"next:Awake", "next:OnEnable", "next:Start", "next:Update", "next:LateUpdate"}));
}

}  // namespace
