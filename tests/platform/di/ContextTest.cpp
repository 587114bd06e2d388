/*
 * Checks how a project-wide context and the contexts of single scenes work together. Installers
 * supply the bindings, building a context creates and initialises its presenters, and disposing it
 * releases their signal subscriptions. Presenters log to one event list, which shows both the
 * order of these steps and the route of a signal from a scene's bus to the project's. The fixture
 * gives each test a fresh, unbuilt project context; the last test works with the app-wide one
 * instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/di/ProjectContext.h"
#include "platform/di/SceneContext.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/FrameLoop.h"
#include "tests/support/FrameDriver.h"

namespace di = platform::di;
namespace rx = platform::rx;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Shared by the presenters and signal handlers below, and emptied in the fixture's SetUp because
// it outlives a single test.
std::vector<std::string> events;

// Declared by the project installer, so handlers on the project's bus and on a scene's bus can
// both receive it.
struct ChangeSceneSignal {
    std::string SceneName;
};
// Declared by the scene alone. It carries no data, so it can be fired by type and its handler may
// take no parameter.
struct ShowCountdownSignal {};

// The app's presenter shape: the bus from the constructor, subscriptions released on Dispose.
class BasePresenter : public di::IInitializable, public di::IDisposable {
public:
    explicit BasePresenter(di::SignalBus& signal) : Signal(signal) {}
    // Ends the subscriptions collected in Disposables. A subclass that overrides Dispose and has
    // added subscriptions there must call this version too.
    void Dispose() override { Disposables.Clear(); }

protected:
    di::SignalBus& Signal;
    rx::CompositeDisposable Disposables;
};

struct UserModel {
    int logins = 0;
};

// Project side: handles scene changes.
class ProjectPresenter : public BasePresenter {
public:
    using Inject = di::Ctor<di::SignalBus&, UserModel&>;
    ProjectPresenter(di::SignalBus& s, UserModel&) : BasePresenter(s) {}
    void Initialize() override {
        events.push_back("init ProjectPresenter");
        // AddTo hands the subscription to Disposables, which ties its end to Dispose.
        Signal
            .Subscribe<ChangeSceneSignal>(
                [](const ChangeSceneSignal& s) { events.push_back("go " + s.SceneName); })
            .AddTo(Disposables);
    }
    void Dispose() override {
        events.push_back("dispose ProjectPresenter");
        BasePresenter::Dispose();
    }
};

// Scene side: two presenters talking over a scene signal and the project one.
class RecordPresenter : public BasePresenter {
public:
    using Inject = di::Ctor<di::SignalBus&, UserModel&>;
    RecordPresenter(di::SignalBus& s, UserModel& u) : BasePresenter(s), user(&u) {}
    void Initialize() override {
        events.push_back("init RecordPresenter");
        Signal
            .Subscribe<ShowCountdownSignal>([this] {
                // Logged before the nested Fire, so "countdown" comes ahead of whatever the scene
                // change triggers. The handler captures this, so the subscription must not outlive
                // the presenter.
                events.push_back("countdown");
                Signal.Fire(ChangeSceneSignal{"Home"});
            })
            .AddTo(Disposables);
    }
    void Dispose() override {
        events.push_back("dispose RecordPresenter");
        BasePresenter::Dispose();
    }
    UserModel* user;
};

// Its handler captures nothing, so it does not depend on the presenter's own state.
class ControllerPresenter : public BasePresenter {
public:
    using Inject = di::Ctor<di::SignalBus&>;
    explicit ControllerPresenter(di::SignalBus& s) : BasePresenter(s) {}
    void Initialize() override {
        events.push_back("init ControllerPresenter");
        // Left subscribed on purpose: the scene's bus must end it with the scene.
        Signal.Subscribe<ChangeSceneSignal>(
            [](const ChangeSceneSignal&) { events.push_back("controller saw it"); });
    }
    void Dispose() override { events.push_back("dispose ControllerPresenter"); }
};

// UserModel is bound after the presenter that needs it, which is fine because the container builds
// dependencies first.
class ProjectInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& c) override {
        di::SignalBus::Install(c);
        c.DeclareSignal<ChangeSceneSignal>();
        c.BindInterfacesAndSelfTo<ProjectPresenter>().AsSingle();
        c.Bind<UserModel>().AsSingle().NonLazy();
    }
};

// Installs no SignalBus, yet the scene ends up with a bus of its own, separate from the project's.
void RecordScene(di::SceneContext& scene) {
    scene.AddInstaller([](di::Container& c) {
        c.DeclareSignal<ShowCountdownSignal>();
        c.BindInterfacesAndSelfTo<RecordPresenter>().AsSingle();
        c.BindInterfacesTo<ControllerPresenter>().AsSingle();
    });
}

class ContextTest : public testsupport::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        events.clear();
        // Adding the installer does not build the project; the tests rely on it still being
        // unbuilt when they begin.
        project.AddInstaller(std::make_unique<ProjectInstaller>());
    }
    di::ProjectContext project;
};

// Building the scene builds the project first, so ProjectPresenter is initialised before the
// scene's presenters.
TEST_F(ContextTest, ASceneResolvesProjectBindingsAndReachesTheProjectBus) {
    di::SceneContext scene("Record", project);
    RecordScene(scene);
    scene.Build();
    EXPECT_TRUE(project.IsBuilt()) << "the first scene context builds the project's";
    EXPECT_THAT(events,
                ElementsAre("init ProjectPresenter", "init RecordPresenter", "init ControllerPresenter"));

    di::Container& c = scene.GetContainer();
    EXPECT_EQ(c.Resolve<RecordPresenter>().user, &project.GetContainer().Resolve<UserModel>());
    EXPECT_NE(&c.Resolve<di::SignalBus>(), &project.GetContainer().Resolve<di::SignalBus>());

    events.clear();
    // RecordPresenter answers with ChangeSceneSignal on the scene's bus. The project's handler
    // logs "go Home" before the scene's own handler logs "controller saw it", so the signal
    // reaches the project's subscribers first.
    c.Resolve<di::SignalBus>().Fire<ShowCountdownSignal>();
    EXPECT_THAT(events, ElementsAre("countdown", "go Home", "controller saw it"));
}

// Disposal has to remove even the subscription that ControllerPresenter never released, while
// objects owned by the project stay in place.
TEST_F(ContextTest, UnloadingASceneDisposesItsObjectsAndEndsItsSignalsButKeepsTheProject) {
    UserModel* user = nullptr;
    {
        di::SceneContext scene("Record", project);
        RecordScene(scene);
        scene.Build();
        // This address stays valid after the scene is gone, because UserModel belongs to the
        // project's container. The next scene must hand out the same one.
        user = scene.GetContainer().Resolve<RecordPresenter>().user;
        events.clear();
        scene.Dispose();
        EXPECT_THAT(events, ElementsAre("dispose RecordPresenter", "dispose ControllerPresenter"));
        EXPECT_FALSE(scene.IsBuilt());
        EXPECT_THROW(scene.GetContainer(), di::DiError);
    }
    events.clear();
    di::SignalBus& projectBus = project.GetContainer().Resolve<di::SignalBus>();
    projectBus.Fire(ChangeSceneSignal{"Show"});
    EXPECT_THAT(events, ElementsAre("go Show")) << "the scene's forgotten subscription went with it";
    EXPECT_FALSE(projectBus.IsDeclared<ShowCountdownSignal>());

    // The next scene gets fresh presenters over the same project objects.
    di::SceneContext next("Record", project);
    RecordScene(next);
    events.clear();
    next.Build();
    EXPECT_THAT(events, ElementsAre("init RecordPresenter", "init ControllerPresenter"));
    EXPECT_EQ(next.GetContainer().Resolve<RecordPresenter>().user, user);
}

// Build is allowed once per context, and installers are accepted only before it. The scene has no
// installers, so it adds no events of its own.
TEST_F(ContextTest, TheProjectContextIsBuiltOnceAndDisposedAtTheEnd) {
    project.Build();
    EXPECT_THROW(project.Build(), di::DiError);
    EXPECT_THROW(project.AddInstaller([](di::Container&) {}), di::DiError);

    di::SceneContext scene("Home", project);
    scene.Build();
    EXPECT_THROW(scene.Build(), di::DiError);
    EXPECT_THAT(events, ElementsAre("init ProjectPresenter"));

    // The scene goes first, since its container looks up bindings in the project's.
    scene.Dispose();
    project.Dispose();
    EXPECT_THAT(events, ElementsAre("init ProjectPresenter", "dispose ProjectPresenter"));
}

// Fails in Initialize, not in the constructor, so the container already holds its objects when the
// error appears.
struct Broken : di::IInitializable {
    void Initialize() override { throw di::DiError("broken scene"); }
};

// Broken is bound last, so both other presenters are initialised by the time it throws. They must
// be disposed again, and the error must still reach the caller.
TEST_F(ContextTest, AFailedSceneBuildReleasesWhatItMade) {
    di::SceneContext scene("Record", project);
    RecordScene(scene);
    scene.AddInstaller([](di::Container& c) { c.BindInterfacesTo<Broken>().AsSingle(); });
    try {
        scene.Build();
        ADD_FAILURE() << "the build should fail";
    } catch (const di::DiError& e) {
        EXPECT_THAT(e.what(), HasSubstr("broken scene"));
    }
    EXPECT_FALSE(scene.IsBuilt());
    EXPECT_THAT(events,
                ElementsAre("init ProjectPresenter", "init RecordPresenter", "init ControllerPresenter",
                            "dispose RecordPresenter", "dispose ControllerPresenter"));
    events.clear();
    // The project stays usable, and the missing "controller saw it" shows that the failed scene's
    // subscription has ended.
    project.GetContainer().Resolve<di::SignalBus>().Fire(ChangeSceneSignal{"Home"});
    EXPECT_THAT(events, ElementsAre("go Home"));
}

// Resetting the frame loop disposes the app-wide context and empties it, so it is unbuilt
// afterwards and UserModel can no longer be found.
TEST_F(ContextTest, TheAppsProjectContextStartsOverWhenTheFrameLoopResets) {
    di::ProjectContext& app = di::ProjectContext::Get();
    app.AddInstaller(std::make_unique<ProjectInstaller>());
    {
        di::SceneContext scene("Start");  // uses the app's project context
        scene.Build();
        EXPECT_TRUE(app.IsBuilt());
    }
    platform::engine::FrameLoop::Get().Reset();
    EXPECT_THAT(events, ElementsAre("init ProjectPresenter", "dispose ProjectPresenter"));
    EXPECT_FALSE(app.IsBuilt());
    EXPECT_EQ(app.GetContainer().TryResolve<UserModel>(), nullptr) << "installers are forgotten too";
}

}  // namespace
