/*
 * Checks that a dependency context placed in an engine scene lives and dies with that scene. The
 * fixture registers Home and Show, each with a view and a context component whose installer binds
 * that view, plus a Loading scene without a context. Views log their engine hooks and presenters
 * log Initialize and Dispose to the same list, so the tests can see how the two lifecycles
 * interleave. Each test requests a scene change, steps one frame and compares the list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/di/SceneContextComponent.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "tests/support/FrameDriver.h"

namespace di = platform::di;
namespace engine = platform::engine;
using engine::LoadSceneMode;
using engine::SceneManager;
using ::testing::ElementsAre;

namespace {

// Filled by views, presenters and the project installer alike; their relative order is what the
// tests compare.
std::vector<std::string> events;

// A scene view: reports its engine hooks.
class View : public engine::Component {
public:
    explicit View(std::string name) : name_(std::move(name)) {}
    const std::string& Label() const { return name_; }

protected:
    void Awake() override { events.push_back(name_ + " Awake"); }
    void OnEnable() override { events.push_back(name_ + " OnEnable"); }
    void Start() override { events.push_back(name_ + " Start"); }
    void OnDisable() override { events.push_back(name_ + " OnDisable"); }
    void OnDestroy() override { events.push_back(name_ + " OnDestroy"); }

private:
    std::string name_;
};

struct Settings {
    std::string product = "QL208";
};

// Takes the scene's View and the project's Settings, so creating one needs bindings from both
// levels.
class Presenter : public di::IInitializable, public di::IDisposable {
public:
    using Inject = di::Ctor<View&, Settings&>;
    Presenter(View& v, Settings& s) : view(&v), settings(&s), label(v.Label()) {}
    void Initialize() override { events.push_back("init " + label); }
    // Only its own state: on a frame-loop reset the scene's objects may already be gone.
    void Dispose() override { events.push_back("dispose " + label); }
    View* view;
    Settings* settings;
    // Copied from the view during construction, so that Dispose can log it without touching the
    // view.
    std::string label;
};

class SceneContextComponentTest : public testsupport::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        events.clear();
        project.AddInstaller([this](di::Container& c) {
            di::SignalBus::Install(c);
            c.BindInstance(settings);
            // Marks the moment the project's bindings are installed; a second entry would mean the
            // project was built again.
            events.push_back("project installed");
        });
        for (const char* name : {"Home", "Show"}) {
            // The callback runs long after this loop has ended. Capturing name by value is enough,
            // as it points to a string literal.
            SceneManager::RegisterScene(name, [this, name](engine::Scene&) {
                View* view = engine::GameObject::Create(std::string(name) + "View")->AddComponent<View>(name);
                auto* context = engine::GameObject::Create("SceneContext")
                                    ->AddComponent<di::SceneContextComponent>(project);
                // The view is created before the installer is added, so its pointer can be
                // captured here and bound as an existing instance.
                context->AddInstaller([view](di::Container& c) {
                    c.BindInstance(*view);
                    c.BindInterfacesAndSelfTo<Presenter>().AsSingle();
                });
            });
        }
        SceneManager::RegisterScene("Loading",
                                    [](engine::Scene&) { engine::GameObject::Create("Progress"); });
    }

    // Declared before project, so it is destroyed after the context that holds a binding to it.
    Settings settings;
    di::ProjectContext project;
};

// The context is built between the view's OnEnable and its Start, so injected objects are ready
// when Start runs. On the way out it is disposed between OnDisable and OnDestroy, while the view
// still exists.
TEST_F(SceneContextComponentTest, TheContextIsBuiltAfterTheSceneWakesAndDisposedBeforeItsObjectsGo) {
    SceneManager::LoadScene("Loading");
    Frames(1);
    EXPECT_FALSE(project.IsBuilt()) << "a scene without a context builds nothing";

    SceneManager::LoadScene("Home");
    Frames(1);
    EXPECT_THAT(events,
                ElementsAre("Home Awake", "Home OnEnable", "project installed", "init Home", "Home Start"));
    di::SceneContext* context = di::SceneContextComponent::Find(*SceneManager::GetSceneByName("Home"));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Name(), "Home");
    EXPECT_EQ(context->GetContainer().Resolve<Presenter>().settings, &settings);

    events.clear();
    // A plain load replaces Home, and Home is torn down completely before Show wakes. "project
    // installed" does not appear again.
    SceneManager::LoadScene("Show");
    Frames(1);
    EXPECT_THAT(events, ElementsAre("Home OnDisable", "dispose Home", "Home OnDestroy", "Show Awake",
                                    "Show OnEnable", "init Show", "Show Start"))
        << "the project context is built once";
}

// Both scenes are loaded within one frame and stay side by side, each with its own container and
// signal bus. Unloading Show must leave Home's context in place.
TEST_F(SceneContextComponentTest, AdditiveScenesKeepTheirOwnContexts) {
    SceneManager::LoadScene("Home");
    SceneManager::LoadScene("Show", LoadSceneMode::Additive);
    Frames(1);
    engine::Scene* home = SceneManager::GetSceneByName("Home");
    engine::Scene* show = SceneManager::GetSceneByName("Show");
    ASSERT_NE(di::SceneContextComponent::Find(*home), nullptr);
    ASSERT_NE(di::SceneContextComponent::Find(*show), nullptr);
    EXPECT_NE(&di::SceneContextComponent::Find(*home)->GetContainer().Resolve<di::SignalBus>(),
              &di::SceneContextComponent::Find(*show)->GetContainer().Resolve<di::SignalBus>());

    events.clear();
    SceneManager::UnloadSceneAsync("Show");
    Frames(1);
    EXPECT_THAT(events, ElementsAre("Show OnDisable", "dispose Show", "Show OnDestroy"));
    EXPECT_NE(di::SceneContextComponent::Find(*home), nullptr);
}

// Destroys just the object that carries the context. The view lives on another object, so "dispose
// Home" is logged without any of the view's hooks, and the scene itself stays loaded.
TEST_F(SceneContextComponentTest, DestroyingTheComponentDisposesItsContext) {
    SceneManager::LoadScene("Home");
    Frames(1);
    events.clear();
    engine::Object::Destroy(engine::GameObject::Find("SceneContext"));
    Frames(1);
    EXPECT_THAT(events, ElementsAre("dispose Home"));
    EXPECT_EQ(di::SceneContextComponent::Find(*SceneManager::GetSceneByName("Home")), nullptr);
}

}  // namespace
