/*
 * Exercises a bus that delivers typed signals. A signal type must be declared before handlers can
 * attach to it, Fire runs the handlers before it returns and in subscription order, and a bus
 * built over a parent reaches the parent's signals as well as its own. Handlers append strings to
 * a list in the fixture, so a test reads the delivery order straight from that list, while the
 * captured log shows which misuses warn. The second half adds a fixture with a project bus and a
 * scene bus over it, to pin down routing, shadowing and what becomes of handlers when the scene
 * bus is destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/di/SignalBus.h"
#include "tests/support/FrameDriver.h"

namespace di = platform::di;
namespace rx = platform::rx;
using platform::engine::LogLevel;
using ::testing::ElementsAre;

namespace {

struct ChangeScene {
    std::string sceneName;
};
struct Focus {
    bool hasFocus = false;
};
struct Countdown {};

class SignalBusTest : public testsupport::FrameTest {
protected:
    std::vector<std::string> got;
};

TEST_F(SignalBusTest, ADeclaredSignalReachesEveryHandlerInSubscriptionOrderBeforeFireReturns) {
    di::SignalBus bus;
    bus.DeclareSignal<ChangeScene>();
    bus.Fire(ChangeScene{"Nobody"});  // nobody listens: nothing happens

    rx::CompositeDisposable subscriptions;
    bus.Subscribe<ChangeScene>([&](const ChangeScene& s) { got.push_back("first " + s.sceneName); })
        .AddTo(subscriptions);
    // A stream subscription joins the same ordered list as a direct one, which is why its entry
    // lands between the two others.
    bus.GetStream<ChangeScene>()
        .Subscribe([&](const ChangeScene& s) { got.push_back("stream " + s.sceneName); })
        .AddTo(subscriptions);
    bus.Subscribe<ChangeScene>([&] { got.push_back("unit"); }).AddTo(subscriptions);

    bus.Fire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("first Home", "stream Home", "unit"));

    got.clear();
    // Clearing disposes all three handlers at once. The signal stays declared, so the next Fire
    // finds no listener and logs nothing either.
    subscriptions.Clear();
    bus.Fire(ChangeScene{"Show"});
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SignalBusTest, UndeclaredSignalsAreDroppedLoudlyByFireAndSilentlyByTryFire) {
    di::SignalBus bus;
    bus.DeclareSignal<ChangeScene>();
    // Focus is not declared, so Subscribe answers with a handle that is already disposed, plus a
    // warning, and the handler is never attached.
    rx::Disposable listening = bus.Subscribe<Focus>([&](const Focus&) { got.push_back("focus"); });
    EXPECT_TRUE(listening.IsDisposed()) << "there is nothing to listen to";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "subscribed but never declared"));
    // Drops the warning from Subscribe, so that the checks below see only what the two fires log;
    // the expected size of 1 depends on it.
    log.Clear();

    bus.TryFire(Focus{true});
    EXPECT_TRUE(log.Entries().empty()) << "fire-if-declared says nothing";

    bus.Fire(Focus{false});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Focus fired but never declared; ignored"));
    EXPECT_EQ(log.Entries().size(), 1u);

    // The returned handle is discarded, yet the handler still runs below: letting go of a handle
    // does not unsubscribe, only Dispose or the end of the bus does.
    bus.Subscribe<ChangeScene>([&](const ChangeScene& s) { got.push_back(s.sceneName); });
    bus.TryFire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("Home")) << "fire-if-declared delivers a declared signal";
    EXPECT_FALSE(bus.IsDeclared<Focus>());
    EXPECT_TRUE(bus.IsDeclared<ChangeScene>());
}

TEST_F(SignalBusTest, HandlersMayUnsubscribeAndSubscribeWhileASignalIsDelivered) {
    di::SignalBus bus;
    bus.DeclareSignal<Countdown>();
    // Declared ahead of the first handler, which captures it by reference, and filled in before
    // the first Fire.
    rx::Disposable second;
    bus.Subscribe<Countdown>([&] {
        got.push_back("first");
        // The second fire disposes the same handle again, so a repeated Dispose has to be
        // harmless.
        second.Dispose();
        // Each fire adds one more of these. The handler added by the first fire runs in the
        // second, and the one added by the second would run in a third, so the second list holds
        // "late" once.
        bus.Subscribe<Countdown>([&] { got.push_back("late"); });
    });
    second = bus.Subscribe<Countdown>([&] { got.push_back("second"); });
    bus.Subscribe<Countdown>([&] { got.push_back("third"); });

    bus.Fire<Countdown>();
    EXPECT_THAT(got, ElementsAre("first", "third")) << "a removed handler is skipped, a new one waits";
    got.clear();
    bus.Fire<Countdown>();
    EXPECT_THAT(got, ElementsAre("first", "third", "late")) << "the one added by this fire waits again";
}

// A scene's bus over the project's.
class ChildBusTest : public SignalBusTest {
protected:
    void SetUp() override {
        SignalBusTest::SetUp();
        project.DeclareSignal<ChangeScene>();
        scene = std::make_unique<di::SignalBus>(&project);
        scene->DeclareSignal<Countdown>();
    }
    // The scene bus is given this object's address. Members are destroyed in reverse order, so
    // project has to stay declared above scene for the scene bus to go first.
    di::SignalBus project;
    std::unique_ptr<di::SignalBus> scene;
};

TEST_F(ChildBusTest, AProjectSignalFiredInASceneReachesProjectAndSceneHandlersInOrder) {
    project.Subscribe<ChangeScene>([&](const ChangeScene& s) { got.push_back("project 1 " + s.sceneName); });
    // Subscribed through the scene, but the signal belongs to the project, so the handler takes
    // its place in the project's order. With a separate list for the scene it could not come
    // between "project 1" and "project 2".
    scene->Subscribe<ChangeScene>([&](const ChangeScene& s) { got.push_back("scene " + s.sceneName); });
    project.Subscribe<ChangeScene>([&](const ChangeScene& s) { got.push_back("project 2 " + s.sceneName); });

    scene->Fire(ChangeScene{"Locked"});
    project.Fire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("project 1 Locked", "scene Locked", "project 2 Locked", "project 1 Home",
                                 "scene Home", "project 2 Home"));
    EXPECT_TRUE(scene->IsDeclared<ChangeScene>());
}

TEST_F(ChildBusTest, SceneSignalsStayInTheScene) {
    scene->Subscribe<Countdown>([&] { got.push_back("scene"); });
    EXPECT_FALSE(project.IsDeclared<Countdown>());
    // Lookup goes from scene to project and not back, so the project treats the scene's signal as
    // undeclared and warns.
    project.Fire<Countdown>();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Countdown fired but never declared"));
    scene->Fire<Countdown>();
    EXPECT_THAT(got, ElementsAre("scene"));
}

TEST_F(ChildBusTest, WhenTheSceneBusGoesItsHandlersOnProjectSignalsGoWithIt) {
    bool completed = false;
    // Taken while the bus lives and used after it is gone, so a stream must not depend on its bus
    // still existing.
    rx::Observable<Countdown> sceneStream = scene->GetStream<Countdown>();
    // The handles of this handler and the next are dropped, so nothing but the destruction of the
    // scene bus can detach them from the project's signal.
    scene->Subscribe<ChangeScene>([&](const ChangeScene&) { got.push_back("forgotten scene handler"); });
    scene->GetStream<ChangeScene>().Subscribe([&](const ChangeScene&) { got.push_back("forgotten stream"); });
    rx::Disposable kept = scene->Subscribe<ChangeScene>([&](const ChangeScene&) { got.push_back("kept"); });
    kept.Dispose();  // disposing one ahead of the bus is fine too
    project.Subscribe<ChangeScene>([&](const ChangeScene&) { got.push_back("project"); });

    scene.reset();
    project.Fire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("project"));

    // The last callback is the one for completion. It has already run when Subscribe returns,
    // since no signal can ever arrive.
    rx::Disposable late = sceneStream.Subscribe([&](const Countdown&) {}, {}, [&] { completed = true; });
    EXPECT_TRUE(completed) << "a stream of a bus that is gone only completes";
    late.Dispose();
}

TEST_F(ChildBusTest, AHandlerMayDestroyTheBusThatIsFiring) {
    scene->Subscribe<Countdown>([&] {
        got.push_back("first");
        // Destroys the bus inside its own Fire, so Fire has to keep what it still iterates alive
        // without the bus.
        scene.reset();
    });
    // The handler's capture holds a second reference for as long as the handler exists. A count
    // back at 1 after Fire shows that neither the bus nor the snapshot kept a copy.
    auto held = std::make_shared<int>(0);  // what the second handler holds
    scene->Subscribe<Countdown>([this, held] { got.push_back("second"); });
    scene->Fire<Countdown>();
    EXPECT_THAT(got, ElementsAre("first", "second")) << "the fire in progress finishes its snapshot";
    EXPECT_EQ(held.use_count(), 1) << "the handlers went with the bus once the fire ended";
}

TEST_F(ChildBusTest, ASceneMayShadowAProjectSignalWithItsOwn) {
    // From here the scene has a signal of its own for this type. It comes before the subscriptions
    // because a scene handler subscribed earlier would have joined the project's signal.
    scene->DeclareSignal<ChangeScene>();
    project.Subscribe<ChangeScene>([&](const ChangeScene&) { got.push_back("project"); });
    scene->Subscribe<ChangeScene>([&](const ChangeScene&) { got.push_back("scene"); });
    scene->Fire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("scene"));

    scene->DeclareSignal<ChangeScene>();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "declared twice"));
    scene->Fire(ChangeScene{"Home"});
    EXPECT_THAT(got, ElementsAre("scene", "scene")) << "a second declaration keeps the subscribers";
}

}  // namespace
