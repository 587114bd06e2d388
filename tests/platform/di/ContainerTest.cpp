/*
 * Exercises the dependency container with small types, most of which write their construction,
 * initialisation, disposal and destruction to one shared event list, so a test can compare the
 * exact order of steps. A type names what its constructor needs in a nested Inject alias, and the
 * container fills those parameters from its bindings. A typical test binds types, calls Build,
 * resolves objects and then checks both their addresses and the event list. Where destruction
 * matters, the container lives in an inner block, so its teardown has finished before the last
 * check reads the list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/di/Container.h"
#include "platform/di/Factory.h"
#include "tests/support/FrameDriver.h"

namespace di = platform::di;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// What the objects below did, in order.
std::vector<std::string> events;

// Logs nothing, so it never appears in the expected event lists even though ProjectModel depends
// on it.
struct Settings {
    std::string product = "QL208";
};

// A small copy of the app's project wiring: the models are bound in an order that is not the
// order they must be created in, and one of them reaches its user only lazily.
struct UserModel;

// The Inject alias must list the constructor's parameter types in the constructor's own order. The
// product string is copied, so this model does not depend on the Settings object after
// construction.
struct ProjectModel {
    using Inject = di::Ctor<const Settings&>;
    explicit ProjectModel(const Settings& s) : product(s.product) { events.push_back("ProjectModel"); }
    ~ProjectModel() { events.push_back("~ProjectModel"); }
    std::string product;
};

// Closes the ring UserModel -> LockModel -> UserModel. Taking UserModel through Lazy lets the lock
// be built first and fetch the user later; a plain UserModel& here would make a construction loop
// like LoopA's below.
struct LockModel {
    using Inject = di::Ctor<di::Lazy<UserModel>>;
    explicit LockModel(di::Lazy<UserModel> u) : user(std::move(u)) { events.push_back("LockModel"); }
    ~LockModel() { events.push_back("~LockModel"); }
    di::Lazy<UserModel> user;
};

// With nothing built yet, its dependencies are created in parameter order: ProjectModel, then
// LockModel, then UserModel itself. It keeps bare addresses, so both models must be destroyed
// after it.
struct UserModel {
    using Inject = di::Ctor<ProjectModel&, LockModel&>;
    UserModel(ProjectModel& p, LockModel& l) : project(&p), lock(&l) { events.push_back("UserModel"); }
    ~UserModel() { events.push_back("~UserModel"); }
    ProjectModel* project;
    LockModel* lock;
};

// Sits at the end of the dependency chain. The misuse test also binds it alone, to get an error
// that names both the missing UserModel and the type that needed it.
struct CloudModel {
    using Inject = di::Ctor<UserModel&>;
    explicit CloudModel(UserModel& u) : user(&u) { events.push_back("CloudModel"); }
    ~CloudModel() { events.push_back("~CloudModel"); }
    UserModel* user;
};

// Records its lifecycle under its name.
class Presenter : public di::IInitializable, public di::IDisposable {
public:
    // The event text uses name_ and not name, because the parameter has already been moved from
    // when the body runs.
    explicit Presenter(std::string name) : name_(std::move(name)) { events.push_back("new " + name_); }
    ~Presenter() override { events.push_back("~" + name_); }
    void Initialize() override { events.push_back("init " + name_); }
    void Dispose() override { events.push_back("dispose " + name_); }

private:
    std::string name_;
};

// ProjectModel is received but not kept, so its place in the constructor is only a dependency.
// UserModel is kept because Initialize looks through it.
struct ProjectPresenter : Presenter {
    using Inject = di::Ctor<ProjectModel&, UserModel&>;
    ProjectPresenter(ProjectModel&, UserModel& u) : Presenter("ProjectPresenter"), user(&u) {}
    void Initialize() override {
        // Calling the base first puts "init ProjectPresenter" ahead of the "user has lock" line in
        // the event list.
        Presenter::Initialize();
        // Initialisation sees every eager model already built.
        events.push_back(std::string("user has lock: ") + (user->lock ? "yes" : "no"));
    }
    UserModel* user;
};

// Every N gives a separate type, so a test can bind several presenters without ids and still tell
// them apart in the events: Numbered<3> logs as "P3".
template <int N>
struct Numbered : Presenter {
    Numbered() : Presenter("P" + std::to_string(N)) {}
};

class ContainerTest : public testsupport::FrameTest {
protected:
    // The event list is a global that outlives a single test, so it is emptied here; otherwise one
    // test's teardown events would show up in the next test's expectations.
    void SetUp() override {
        FrameTest::SetUp();
        events.clear();
    }
    // Belongs to the fixture and so outlives the containers, which are locals of the test bodies.
    Settings settings;
};

// Walks through the whole lifecycle. Creation gives ProjectModel, LockModel, UserModel,
// ProjectPresenter, CloudModel, and destruction runs through that list backwards. The inner block
// ends the container's life between the two event checks.
TEST_F(ContainerTest, EagerSinglesAreBuiltInBindingOrderWithTheirDependenciesFirst) {
    {
        di::Container c;
        c.BindInstance(settings);
        // There is no NonLazy here, yet Build creates the presenter, because it is IInitializable
        // and has to be initialised.
        c.BindInterfacesAndSelfTo<ProjectPresenter>().AsSingle();
        c.Bind<ProjectModel>().AsSingle().NonLazy();
        c.Bind<LockModel>().AsSingle().NonLazy();
        c.Bind<CloudModel>().AsSingle().NonLazy();
        c.Bind<UserModel>().AsSingle().NonLazy();
        c.Build();

        // The presenter comes first in binding order, so it pulls its models in; CloudModel
        // is bound before UserModel yet built after it, because it needs it.
        EXPECT_THAT(events, ElementsAre("ProjectModel", "LockModel", "UserModel", "new ProjectPresenter",
                                        "CloudModel", "init ProjectPresenter", "user has lock: yes"));
        // Follows the ring from cloud to user to lock and back through the Lazy, and must arrive
        // at the very UserModel the container hands out, not at a second one.
        EXPECT_EQ(&c.Resolve<CloudModel>().user->lock->user.Get(), &c.Resolve<UserModel>());
        EXPECT_EQ(c.Resolve<UserModel>().project->product, "QL208");
        // Drops the creation events so that the check after the block sees teardown alone.
        events.clear();
    }
    // Destroyed newest first: nothing is freed before an object built on it.
    EXPECT_THAT(events, ElementsAre("dispose ProjectPresenter", "~CloudModel", "~ProjectPresenter",
                                    "~UserModel", "~LockModel", "~ProjectModel"));
}

// None of these three types is IInitializable or marked NonLazy, so Build has nothing to create
// and each object appears when something first asks for it.
TEST_F(ContainerTest, LazySinglesAndLazyDependenciesAreBuiltOnFirstUseOnly) {
    di::Container c;
    c.BindInstance(settings);
    c.Bind<ProjectModel>().AsSingle();
    c.Bind<LockModel>().AsSingle();
    c.Bind<UserModel>().AsSingle();
    c.Build();
    EXPECT_TRUE(events.empty());

    // LockModel needs just the Lazy handle, so building it does not build UserModel.
    LockModel& lock = c.Resolve<LockModel>();
    EXPECT_THAT(events, ElementsAre("LockModel"));
    EXPECT_FALSE(lock.user.IsResolved());

    // The copy is taken before anything is resolved. Resolving through it must also mark the
    // original as resolved, which shows that copies share their state.
    di::Lazy<UserModel> copy = lock.user;
    UserModel& user = copy.Get();  // UserModel needs LockModel, which exists already
    EXPECT_THAT(events, ElementsAre("LockModel", "ProjectModel", "UserModel"));
    EXPECT_TRUE(lock.user.IsResolved()) << "copies share one resolution";
    EXPECT_EQ(&lock.user.Get(), &user);
    EXPECT_EQ(&c.Resolve<UserModel>(), &user);
    // Still three events after two more lookups, so neither of them constructed anything.
    EXPECT_EQ(events.size(), 3u);
}

// Depends on Numbered<3>, which the next test binds after it. That is what makes creation order
// differ from binding order there.
struct Needy : Presenter {
    using Inject = di::Ctor<Numbered<3>&>;
    explicit Needy(Numbered<3>&) : Presenter("Needy") {}
};

// Binding order is P1, Needy, P2, P3, while creation order is P1, P3, Needy, P2 because Needy
// pulls P3 forward. Initialize and Dispose both follow the first order; destruction follows the
// second one backwards, giving P2, Needy, P3, P1.
TEST_F(ContainerTest, InitialiseAndDisposeFollowBindingOrderNotCreationOrder) {
    {
        di::Container c;
        c.BindInterfacesTo<Numbered<1>>().AsSingle();
        c.BindInterfacesAndSelfTo<Needy>().AsSingle();
        c.Bind<Numbered<2>>().AsSingle();  // lazy, yet initialised: it is IInitializable
        c.BindInterfacesAndSelfTo<Numbered<3>>().AsSingle();
        c.Build();
        EXPECT_THAT(events, ElementsAre("new P1", "new P3", "new Needy", "new P2", "init P1", "init Needy",
                                        "init P2", "init P3"));
        events.clear();
        c.Dispose();
        EXPECT_THAT(events, ElementsAre("dispose P1", "dispose Needy", "dispose P2", "dispose P3", "~P2",
                                        "~Needy", "~P3", "~P1"));
        events.clear();
        c.Dispose();
        EXPECT_TRUE(events.empty()) << "a second dispose does nothing";
    }
    EXPECT_TRUE(events.empty()) << "destruction after dispose does nothing more";
}

// One object is reachable through three contracts spread over two bindings. Initialise and dispose
// must be counted per object and not per binding, so each appears once.
TEST_F(ContainerTest, OneObjectUnderSeveralContractsIsInitialisedAndDisposedOnce) {
    // Declared before the container's block so that it outlives the container. Its own "new P7" is
    // cleared below, and its "~P7" comes only after the last check.
    Numbered<7> outside;
    events.clear();
    {
        di::Container c;
        c.BindInterfacesAndSelfTo<Numbered<7>, di::IInitializable>().FromInstance(&outside);
        c.Bind<di::IDisposable>().To<Numbered<7>>().FromInstance(&outside);
        c.Build();
        EXPECT_EQ(&c.Resolve<di::IInitializable>(), static_cast<di::IInitializable*>(&outside));
        EXPECT_EQ(&c.Resolve<Numbered<7>>(), &outside);
    }
    EXPECT_THAT(events, ElementsAre("init P7", "dispose P7")) << "an instance from outside is not freed";
}

// The container is destroyed at the end of the block, so disposal runs inside its destructor. An
// exception leaving a destructor would normally end the program, so it has to be caught and logged
// there.
TEST_F(ContainerTest, ADisposeThatThrowsIsLoggedAndTheOthersStillRun) {
    struct Faulty : Presenter {
        Faulty() : Presenter("Faulty") {}
        // Throws before logging anything, which is why the expected list has no "dispose Faulty"
        // entry although "~Faulty" is present.
        void Dispose() override { throw std::runtime_error("broken"); }
    };
    {
        di::Container c;
        c.BindInterfacesTo<Faulty>().AsSingle();
        c.BindInterfacesTo<Numbered<1>>().AsSingle();
        c.Build();
    }
    EXPECT_THAT(events, ElementsAre("new Faulty", "new P1", "init Faulty", "init P1", "dispose P1", "~P1",
                                    "~Faulty"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "broken"));
}

struct IShape {
    virtual ~IShape() = default;
    virtual std::string Kind() const = 0;
};
struct IColoured {
    virtual ~IColoured() = default;
    virtual int Colour() const = 0;
};
// With two polymorphic bases, the IColoured part lies at a different address from the IShape part.
// A container that passed on one untyped address for every contract would hand out a wrong
// IColoured pointer.
struct Square : IShape, IColoured {
    std::string Kind() const override { return "square"; }
    int Colour() const override { return 3; }
};
struct Circle : IShape {
    std::string Kind() const override { return "circle"; }
};

// A lookup must match both the contract and the id. One Square serves three contracts, while the
// Circles are told apart by id.
TEST_F(ContainerTest, InterfacesSelfAndIdsResolveToTheRightObject) {
    Circle cloud, animal;
    di::Container c;
    c.BindInterfacesAndSelfTo<Square, IShape, IColoured>().AsSingle();
    c.Bind<Circle>().WithId("cloud").FromInstance(&cloud);
    // WithId comes after FromInstance here and before it on the previous binding; both orders have
    // the same effect.
    c.Bind<Circle>().FromInstance(&animal).WithId("animal");
    // The contract is IShape and Circle is the concrete type behind it, so this binding answers
    // IShape requests with id "cloud" and not Circle requests.
    c.Bind<IShape>().To<Circle>().WithId("cloud").FromInstance(&cloud);
    c.Build();

    Square& square = c.Resolve<Square>();
    EXPECT_EQ(&c.Resolve<IShape>(), static_cast<IShape*>(&square));
    EXPECT_EQ(&c.Resolve<IColoured>(),
              static_cast<IColoured*>(&square));  // a pointer adjusted for the second base
    EXPECT_EQ(c.Resolve<IColoured>().Colour(), 3);
    EXPECT_EQ(&c.Resolve<Circle>("cloud"), &cloud);
    EXPECT_EQ(&c.Resolve<Circle>("animal"), &animal);
    EXPECT_EQ(c.Resolve<IShape>("cloud").Kind(), "circle");
    EXPECT_EQ(c.TryResolve<Circle>(), nullptr) << "without an id only id-less bindings match";
    EXPECT_EQ(c.TryResolve<Circle>("sky"), nullptr);
    // The IShape bound with id "cloud" is left out, because a request without an id matches
    // bindings without one.
    EXPECT_THAT(c.ResolveAll<IShape>(), ElementsAre(&square));
}

// Only the listed interface becomes a contract. Square also implements IColoured, but since that
// is not in the list, it cannot be resolved any more than Square itself can.
TEST_F(ContainerTest, InterfacesToHidesTheConcreteType) {
    di::Container c;
    c.BindInterfacesTo<Square, IShape>().AsSingle();
    c.Build();
    EXPECT_EQ(c.Resolve<IShape>().Kind(), "square");
    EXPECT_EQ(c.TryResolve<Square>(), nullptr);
    EXPECT_EQ(c.TryResolve<IColoured>(), nullptr);
}

// The return type of the method decides ownership: a unique_ptr is destroyed by the container, a
// raw pointer is not. The event list therefore ends in "~P1" with no "~P2", although both objects
// are initialised and disposed.
TEST_F(ContainerTest, FromMethodOwnsWhatItMakesButNotWhatItPointsTo) {
    Numbered<2> outside;
    events.clear();
    // Counts runs of the first method across Build and two later lookups. It must stay at 1, as
    // the first result is kept and reused.
    int calls = 0;
    {
        di::Container c;
        c.Bind<Numbered<1>>().FromMethod([&](di::Container&) {
            ++calls;
            return std::make_unique<Numbered<1>>();
        });
        c.Bind<Numbered<2>>().FromMethod([&] { return &outside; });
        c.Build();  // both are IInitializable, so both are made now
        EXPECT_EQ(&c.Resolve<Numbered<1>>(), &c.Resolve<Numbered<1>>());
        EXPECT_EQ(&c.Resolve<Numbered<2>>(), &outside);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(events, ElementsAre("new P1", "init P1", "init P2", "dispose P1", "dispose P2", "~P1"));
}

// The child asks its own bindings first and then its parent's. Resolve and TryResolve stop at the
// nearest match, while ResolveAll gathers from both levels.
TEST_F(ContainerTest, ResolveAllAndTryResolveLookUpTheParentChain) {
    Circle a, b, c;
    di::Container parent;
    parent.Bind<IShape>().To<Circle>().FromInstance(&a);
    parent.Bind<Circle>().FromInstance(&c);
    parent.Build();
    di::Container child(&parent);
    child.Bind<IShape>().To<Circle>().FromInstance(&b);
    child.Build();

    EXPECT_THAT(child.ResolveAll<IShape>(), ElementsAre(&b, &a)) << "own bindings first";
    EXPECT_EQ(&child.Resolve<IShape>(), &b) << "own binding hides the parent's";
    // The child binds Circle just as the type behind IShape, not as a contract, so this request
    // goes on to the parent.
    EXPECT_EQ(child.TryResolve<Circle>(), &c);
    EXPECT_EQ(child.TryResolve<Square>(), nullptr);
    // Nobody bound Container: each container answers for itself, so the child returns its own
    // address and not the parent's.
    EXPECT_EQ(&child.Resolve<di::Container>(), &child);
    EXPECT_EQ(child.TryResolve<di::Container>(), &child);
    EXPECT_TRUE(parent.ResolveAll<Square>().empty());
}

// Field injection and factories, the way the show scene makes a page object per found target.
struct CountdownView {
    int shown = 0;
};
struct ShowModel {
    std::string name = "show";
};
struct Target {
    std::string name;
};

// Its constructor takes the runtime arguments first, then the types listed in Inject. ShowModel&
// is a required dependency, while the pointer form Circle* is optional and arrives as null when
// nothing is bound.
struct PageObject {
    using Inject = di::Ctor<ShowModel&, Circle*>;  // after the runtime arguments
    PageObject(Target* t, std::string d, ShowModel& m, Circle* o)
        : target(t), data(std::move(d)), model(&m), optional(o) {}

    // Runs after the constructor, so countdown is still null while the constructor body executes.
    void InjectFields(di::Container& c) { countdown = &c.Resolve<CountdownView>(); }

    // Names the product type first and then the runtime arguments in the order Create takes them.
    // Inheriting the base constructors lets the container build this class without further code.
    class Factory : public di::Factory<PageObject, Target*, std::string> {
      public:
        using di::Factory<PageObject, Target*, std::string>::Factory;
    };

    Target* target;
    std::string data;
    ShowModel* model;
    Circle* optional;
    CountdownView* countdown = nullptr;
};

// ShowModel is bound in the project container, while the view and the factory are bound in the
// scene's. A page object made by the scene's factory must therefore draw on both levels.
TEST_F(ContainerTest, FactoryCombinesRuntimeArgumentsDependenciesAndInjectedFields) {
    CountdownView countdown;
    di::Container project;
    project.Bind<ShowModel>().AsSingle();
    project.Build();
    di::Container scene(&project);
    scene.BindInstance(countdown);
    scene.Bind<PageObject::Factory>().AsSingle();
    scene.Build();

    auto& factory = scene.Resolve<PageObject::Factory>();
    Target first{"color-tiger"}, second{"color-bird"};
    // The caller owns the result. Both pages are declared after the containers and targets they
    // point into, so they are destroyed first.
    std::unique_ptr<PageObject> a = factory.Create(&first, "tiger data");
    std::unique_ptr<PageObject> b = factory.Create(&second, "bird data");

    ASSERT_NE(a, b);
    EXPECT_EQ(a->target, &first);
    EXPECT_EQ(b->target, &second);
    EXPECT_EQ(a->data, "tiger data");
    EXPECT_EQ(a->model, &project.Resolve<ShowModel>());
    // Each Create gives a new page, but the AsSingle model behind the pages is shared.
    EXPECT_EQ(a->model, b->model);
    EXPECT_EQ(a->countdown, &countdown);
    EXPECT_EQ(a->optional, nullptr);
}

struct Injected {
    void InjectFields(di::Container& c) {
        model = &c.Resolve<ShowModel>();
        ++injections;
    }
    ShowModel* model = nullptr;
    // Counts InjectFields calls, so a second injection of the same object would be noticed.
    int injections = 0;
};

// Three bindings cover two objects: "made" is built by the container, and given is bound twice.
// The given instance gets its fields during Build, and a built object gets them when it is
// created.
TEST_F(ContainerTest, FieldsAreInjectedIntoContainerBuiltObjectsAndGivenInstances) {
    Injected given;
    di::Container c;
    c.Bind<ShowModel>().AsSingle();
    c.Bind<Injected>().WithId("made").AsSingle();
    c.Bind<Injected>().FromInstance(&given);
    c.Bind<Injected>().WithId("again").FromInstance(&given);
    EXPECT_EQ(given.model, nullptr) << "instances are injected when the container is built";
    c.Build();

    EXPECT_EQ(given.model, &c.Resolve<ShowModel>());
    EXPECT_EQ(given.injections, 1) << "one object bound twice is injected once";
    EXPECT_EQ(c.Resolve<Injected>("made").model, &c.Resolve<ShowModel>());
    EXPECT_EQ(c.Resolve<Injected>("made").injections, 1);
}

// Construction loops.
struct LoopB;
// LoopA needs LoopB, LoopB needs LoopC, and LoopC needs LoopA again, so none of them can be built
// first. The forward declarations let each alias name a type that is defined further down.
struct LoopA {
    using Inject = di::Ctor<LoopB&>;
    explicit LoopA(LoopB&) {}
};
struct LoopC;
struct LoopB {
    using Inject = di::Ctor<LoopC&>;
    explicit LoopB(LoopC&) {}
};
struct LoopC {
    using Inject = di::Ctor<LoopA&>;
    explicit LoopC(LoopA&) {}
};
// The shortest loop, a type that needs itself. In C++ this constructor is also a copy constructor,
// so it is the Inject alias that presents the parameter as a dependency.
struct SelfLoop {
    using Inject = di::Ctor<SelfLoop&>;
    explicit SelfLoop(SelfLoop&) {}
};

// The reported path starts and ends at the type where the walk began. The same three bindings thus
// give a path from LoopA when Build starts there, and a path from LoopB when that type is
// resolved.
TEST_F(ContainerTest, ACycleIsReportedWithItsWholeLoop) {
    struct Case {
        std::function<void(di::Container&)> bind;
        std::function<void(di::Container&)> resolve;
        std::string loop;
    };
    const std::vector<Case> cases = {
        {[](di::Container& c) {
             c.Bind<LoopA>().AsSingle().NonLazy();
             c.Bind<LoopB>().AsSingle();
             c.Bind<LoopC>().AsSingle();
         },
         [](di::Container& c) { c.Build(); }, "LoopA -> LoopB -> LoopC -> LoopA"},
        {[](di::Container& c) {
             // Without NonLazy, Build creates nothing here and succeeds, so the loop is met only
             // in the Resolve that follows.
             c.Bind<LoopA>().AsSingle();
             c.Bind<LoopB>().AsSingle();
             c.Bind<LoopC>().AsSingle();
             c.Build();
         },
         [](di::Container& c) { c.Resolve<LoopB>(); }, "LoopB -> LoopC -> LoopA -> LoopB"},
        {[](di::Container& c) { c.Bind<SelfLoop>().AsSingle(); },
         [](di::Container& c) { c.Resolve<SelfLoop>(); }, "SelfLoop -> SelfLoop"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.loop);
        di::Container c;
        // Binding stays outside the try block: a loop must be reported when objects are built, not
        // when types are bound.
        test.bind(c);
        try {
            test.resolve(c);
            ADD_FAILURE() << "no cycle reported";
        } catch (const di::CycleError& e) {
            EXPECT_THAT(e.what(), HasSubstr(test.loop));
        }
    }
}

struct Flaky {
    Flaky() {
        if (fail) throw std::runtime_error("not yet");
    }
    // Static, so the test can change it without an object at hand; the constructor it controls is
    // called by the container.
    static inline bool fail = true;
};
struct FlakyUser {
    using Inject = di::Ctor<Flaky&>;
    explicit FlakyUser(Flaky& f) : flaky(&f) {}
    Flaky* flaky;
};

// The first attempt fails two levels deep, inside Flaky while FlakyUser is waiting for it. Any
// mark that these types are under construction must be undone, or the retry would be mistaken for
// a loop.
TEST_F(ContainerTest, AFailedConstructionLeavesTheContainerConsistent) {
    di::Container c;
    c.Bind<Flaky>().AsSingle();
    c.Bind<FlakyUser>().AsSingle();
    c.Build();
    EXPECT_THROW(c.Resolve<FlakyUser>(), std::runtime_error);
    Flaky::fail = false;
    EXPECT_EQ(c.Resolve<FlakyUser>().flaky, &c.Resolve<Flaky>())
        << "a retry builds it, and no cycle is claimed";
}

// Each case runs on a fresh container and must throw a DiError whose text contains the given
// fragment. Comparing a fragment leaves the rest of the message free to change.
TEST_F(ContainerTest, MisuseGivesAClearError) {
    struct Case {
        std::string what;
        std::function<void(di::Container&)> act;
        std::string message;
    };
    Circle circle;
    const std::vector<Case> cases = {
        {"missing dependency names who needed it",
         [](di::Container& c) {
             c.Bind<CloudModel>().AsSingle();
             c.Build();
             c.Resolve<CloudModel>();
         },
         "No binding of UserModel, needed by CloudModel"},
        {"missing id", [](di::Container& c) { c.Resolve<Circle>("cloud"); },
         "No binding of Circle with id \"cloud\""},
        {"ambiguous",
         [&](di::Container& c) {
             // Both bindings point at the same object and are still ambiguous, because bindings
             // are counted and not objects.
             c.Bind<Circle>().FromInstance(&circle);
             c.Bind<Circle>().FromInstance(&circle);
             c.Resolve<Circle>();
         },
         "2 bindings of Circle"},
        {"no source",
         [](di::Container& c) {
             // The chain stops here without AsSingle, FromInstance or FromMethod, so the container
             // has no way to obtain an IShape.
             c.Bind<IShape>();
             c.Build();
         },
         "bound without a source"},
        {"binding after build",
         [](di::Container& c) {
             c.Build();
             c.Bind<ShowModel>().AsSingle();
         },
         "already built"},
        {"resolving after dispose",
         [](di::Container& c) {
             c.Bind<ShowModel>().AsSingle();
             c.Build();
             c.Dispose();
             c.Resolve<ShowModel>();
         },
         "disposed"},
        {"null instance",
         [](di::Container& c) { c.Bind<Circle>().FromInstance(static_cast<Circle*>(nullptr)); },
         "FromInstance was given no Circle"},
        {"method that gives nothing",
         [](di::Container& c) {
             // An empty unique_ptr is treated as an error and is not passed on as a null object.
             c.Bind<Circle>().FromMethod([] { return std::unique_ptr<Circle>(); });
             c.Resolve<Circle>();
         },
         "gave nothing"},
        {"empty lazy", [](di::Container&) { di::Lazy<Circle>().Get(); }, "Lazy<"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        di::Container c;
        try {
            test.act(c);
            ADD_FAILURE() << "no error";
        } catch (const di::DiError& e) {
            EXPECT_THAT(e.what(), HasSubstr(test.message));
        }
    }
}

}  // namespace
