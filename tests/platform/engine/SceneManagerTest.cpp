/*
 * Checks when scene loads and unloads take effect, in what order their callbacks run and which
 * objects survive. The fixture registers named scenes whose builders add a recorder, and both the
 * recorders and the scene manager's handlers append to one event list, so tests can compare the
 * whole sequence. Requests are only queued by the call; tests then run frames to let them
 * complete, and clear the list first when only the later events matter.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "tests/platform/engine/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

using enginetest::Events;
using enginetest::Recorder;
using platform::engine::AsyncOperation;
using platform::engine::FrameLoop;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::LoadSceneMode;
using platform::engine::Object;
using platform::engine::Phase;
using platform::engine::Scene;
using platform::engine::SceneManager;

class SceneManagerTest : public testsupport::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Each scene has one root named after it carrying a recorder labelled the same.
        for (const char* name : {"Home", "Show", "Loading", "Splash"}) {
            // The builder runs later, inside the frame loop, so it takes the name by value; the
            // pointer refers to a string literal and stays valid after the loop.
            SceneManager::RegisterScene(name, [this, name](Scene&) {
                GameObject::Create(name)->AddComponent<Recorder>(&events, name);
            });
        }
        SceneManager::AddSceneBuiltHandler([this](Scene& s) { events.push_back("built:" + s.Name()); });
        SceneManager::AddSceneLoadedListener([this](Scene& s, LoadSceneMode mode) {
            events.push_back("loaded:" + s.Name() +
                             (mode == LoadSceneMode::Single ? ":single" : ":additive"));
        });
        SceneManager::AddSceneUnloadingHandler(
            [this](Scene& s) { events.push_back("unloading:" + s.Name()); });
        SceneManager::AddSceneUnloadedListener(
            [this](Scene& s) { events.push_back("unloaded:" + s.Name()); });
    }

    // The names come in index order, which the tests compare too: scenes loaded additively appear
    // in the order they were loaded.
    std::vector<std::string> LoadedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < SceneManager::SceneCount(); ++i)
            names.push_back(SceneManager::GetSceneAt(i)->Name());
        return names;
    }

    // Recorders get its address and the handlers reach it through the fixture, so lifecycle calls
    // and scene callbacks interleave here in the order they happened.
    Events events;
};

TEST_F(SceneManagerTest, SingleLoadUnloadsTheOldSceneThenBuildsWakesAndStartsTheNewOne) {
    SceneManager::LoadScene("Home");
    EXPECT_EQ(SceneManager::GetSceneByName("Home"), nullptr) << "a load completes in the frame loop";
    Frames(1);
    // Awake and OnEnable come before "built" because they run while the builder adds the
    // component. Start and the updates follow in the same frame, so loads complete ahead of the
    // update phase.
    EXPECT_EQ(events, (Events{"Home:Awake", "Home:OnEnable", "built:Home", "loaded:Home:single", "Home:Start",
                              "Home:Update", "Home:LateUpdate"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Home");
    events.clear();

    SceneManager::LoadScene("Show");
    Frames(1);
    // The old scene is gone before the new one is built: its objects are disabled before the
    // unloading handler runs and destroyed after it. Home gets no further Update in this frame.
    EXPECT_EQ(events, (Events{"Home:OnDisable", "unloading:Home", "Home:OnDestroy", "unloaded:Home",
                              "Show:Awake", "Show:OnEnable", "built:Show", "loaded:Show:single", "Show:Start",
                              "Show:Update", "Show:LateUpdate"}));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Show"}));
    EXPECT_EQ(GameObject::Find("Home"), nullptr);
}

// The point where loads complete has already passed when the update hook runs, so the request
// waits for the next frame to reach it.
TEST_F(SceneManagerTest, LoadAskedDuringUpdateCompletesInTheNextFrame) {
    bool asked = false;
    FrameLoop::Get().Add(Phase::Update, [&] {
        // The hook runs in both frames; the flag keeps the second from asking for another load.
        if (asked) return;
        asked = true;
        SceneManager::LoadScene("Home");
    });
    Frames(1);
    EXPECT_EQ(SceneManager::GetSceneByName("Home"), nullptr);
    Frames(1);
    EXPECT_NE(SceneManager::GetSceneByName("Home"), nullptr);
}

TEST_F(SceneManagerTest, SurvivingObjectOutlivesSingleLoadsAndIsStillFound) {
    SceneManager::LoadScene("Home");
    Frames(1);
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>(&events, "keeper");
    GameObject* child = GameObject::Create("Child", keeper);
    Object::DontDestroyOnLoad(keeper);
    Object::DontDestroyOnLoad(child);  // only roots can move: a warning, nothing else
    EXPECT_TRUE(keeper->Scene()->IsPersistent());
    EXPECT_TRUE(log.Contains("only works for root objects"));
    // The handle turns false once its object is destroyed, so it can be tested after the load,
    // where using the raw pointer of a destroyed object could not.
    Handle<GameObject> handle = keeper;
    events.clear();

    SceneManager::LoadScene("Show");
    Frames(2);
    EXPECT_TRUE(handle);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Show"})) << "the surviving scene is not counted";
    // Moving to the persistent scene must carry the object through the load untouched, not disable
    // it and enable it again.
    EXPECT_EQ(std::count(events.begin(), events.end(), "keeper:OnDisable"), 0);
}

TEST_F(SceneManagerTest, HeldLoadsReachExactlyNinetyPercentWhateverTheirLength) {
    for (int frames : {1, 2, 3, 5, 7, 10}) {
        SceneManager::SetLoadingFrames(frames);
        const std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync("Show");
        load->SetAllowSceneActivation(false);
        // One frame more than the load needs, so the value is read while the load is being held
        // and not just as it arrives.
        Frames(frames + 1);
        // Compared without tolerance on purpose: adding up or multiplying fractions such as 0.9 /
        // 7 could end just below 0.9f, and a caller waiting for progress >= 0.9 would then never
        // allow activation.
        EXPECT_EQ(load->Progress(), 0.9f) << frames << " loading frames";
        load->SetAllowSceneActivation(true);
        // From the second pass on Show is already loaded, and the single load replaces it with a
        // new instance.
        Frames(2);
        EXPECT_TRUE(load->IsDone()) << frames << " loading frames";
    }
}

TEST_F(SceneManagerTest, AsyncLoadStopsAtNinetyPercentWhileHeldThenActivates) {
    SceneManager::LoadScene("Loading");
    Frames(1);
    const std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync("Show");
    load->SetAllowSceneActivation(false);
    int completed = 0;
    // The callback itself checks that the operation is done and the scene can be found, so
    // listeners may use the new scene at once.
    load->OnCompleted([&](AsyncOperation& op) {
        ++completed;
        EXPECT_TRUE(op.IsDone());
        EXPECT_NE(SceneManager::GetSceneByName("Show"), nullptr);
    });

    std::vector<float> progress;
    // The load advances by 0.3 a frame and arrives at 0.9 in the third; the remaining three frames
    // show that it stays there and that Loading remains the active scene.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        progress.push_back(load->Progress());
    }
    EXPECT_EQ(progress.size(), 6u);
    EXPECT_NEAR(progress[0], 0.3f, 1e-6f);
    EXPECT_NEAR(progress[1], 0.6f, 1e-6f);
    // Exactly 0.9, not a float product near it: loaders wait for progress >= 0.9.
    for (std::size_t i = 2; i < progress.size(); ++i) EXPECT_EQ(progress[i], 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Show"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Loading");

    load->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Show"}));

    int late = 0;
    load->OnCompleted([&](AsyncOperation&) { ++late; });
    EXPECT_EQ(late, 1) << "a callback added after completion runs at once";
}

// Loads activate in the order they were asked for. The second one is allowed to activate and has
// finished loading, yet waits at 0.9 behind the held one; once that is released, both activate
// within a single frame, Home first.
TEST_F(SceneManagerTest, HeldLoadKeepsLaterLoadsFromActivatingFirst) {
    auto held = SceneManager::LoadSceneAsync("Home", LoadSceneMode::Additive);
    held->SetAllowSceneActivation(false);
    auto free = SceneManager::LoadSceneAsync("Show", LoadSceneMode::Additive);
    Frames(5);
    EXPECT_FLOAT_EQ(free->Progress(), 0.9f);
    EXPECT_FALSE(free->IsDone());
    held->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(free->IsDone());
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Home", "Show"}));
}

TEST_F(SceneManagerTest, AdditiveLoadAndUnloadKeepTheActiveSceneAndRunCallbacksInOrder) {
    SceneManager::LoadScene("Splash");
    Frames(1);
    Scene* splash = SceneManager::GetActiveScene();
    bool builtIntoHome = false;
    // Registered here and not in the fixture because the builder has to compare its root's scene
    // with the one it is handed. It captures locals by reference, so its load must complete within
    // this test.
    SceneManager::RegisterScene("Start", [&](Scene& scene) {
        GameObject* root = GameObject::Create("StartRoot");
        builtIntoHome = root->Scene() == &scene;
        root->AddComponent<Recorder>(&events, "Start");
    });
    events.clear();

    auto load = SceneManager::LoadSceneAsync("Start", LoadSceneMode::Additive);
    // Without a hold, activation falls into the last loading frame, so no extra frame is needed.
    Frames(SceneManager::LoadingFrames());
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(builtIntoHome) << "roots made by a builder go into the scene being loaded";
    EXPECT_EQ(SceneManager::GetActiveScene(), splash) << "an additive load leaves the active scene";
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Splash", "Start"}));

    events.clear();
    auto unload = SceneManager::UnloadSceneAsync("Splash");
    EXPECT_FALSE(unload->IsDone());
    Frames(1);
    EXPECT_TRUE(unload->IsDone());
    // The list was cleared after Start had loaded, so its recorder adds just the updates. They
    // come after the unload, which means that unloads, like loads, complete before the update
    // phase, and Splash gets no update in this frame.
    EXPECT_EQ(events, (Events{"Splash:OnDisable", "unloading:Splash", "Splash:OnDestroy", "unloaded:Splash",
                              "Start:Update", "Start:LateUpdate"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Start")
        << "the active scene moves to one still loaded";
}

TEST_F(SceneManagerTest, BadRequestsFailWithALogLineAndChangeNothing) {
    SceneManager::LoadScene("Nowhere");
    auto load = SceneManager::LoadSceneAsync("Nowhere");
    // An unknown name fails at once, without a frame. The caller still gets an operation, already
    // done and marked as failed, so code that polls it doesn't wait for ever. Both calls log the
    // same line, hence the count of 2.
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(log.Count("'Nowhere' cannot be loaded: it is not registered"), 2u);

    SceneManager::LoadScene("Home");
    Frames(1);
    auto notLoaded = SceneManager::UnloadSceneAsync("Show");
    EXPECT_TRUE(notLoaded->Failed());
    // Refused because no loaded scene would remain; Home is still listed afterwards.
    auto last = SceneManager::UnloadSceneAsync("Home");
    Frames(1);
    EXPECT_TRUE(last->IsDone());
    EXPECT_TRUE(last->Failed());
    EXPECT_TRUE(log.Contains("it is the last loaded scene"));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Home"}));
}

// Objects can be created with no scene loaded. They go into a scene named "Untitled", which a
// single load unloads like any other, destroying what it holds.
TEST_F(SceneManagerTest, ObjectsMadeBeforeAnyLoadLiveInAnUntitledSceneThatASingleLoadReplaces) {
    GameObject* early = GameObject::Create("Early");
    EXPECT_EQ(early->Scene()->Name(), "Untitled");
    Handle<GameObject> handle = early;
    SceneManager::LoadScene("Home");
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Home"}));
}

}  // namespace
