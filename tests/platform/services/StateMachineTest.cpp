/*
 * Pins down the order in which StateMachine calls the hooks of its states when they are added,
 * changed, updated or replaced. The Recording states append each hook to the calls of a shared
 * Host, which they reach through GetContext(), and the tests compare that list with the expected
 * one. The list is cleared between steps so that each check sees only the latest calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/StateMachine.h"

namespace {

using platform::services::State;
using platform::services::StateMachine;
using testing::ElementsAre;

struct Host {
    std::vector<std::string> calls;
};

// Records every hook on its host; the type tells the states apart.
class Recording : public State<Host> {
  public:
    explicit Recording(std::string name) : name_(std::move(name)) {}
    void OnInitialized() override { Log("init"); }
    void Begin() override { Log("begin"); }
    void Reason() override { Log("reason"); }
    void Update(float) override { Log("update"); }
    void End() override { Log("end"); }

  private:
    // OnInitialized logs through here too, so the machine has to set the context before it calls
    // that hook.
    void Log(const std::string& what) { GetContext()->calls.push_back(name_ + "." + what); }
    std::string name_;
};
class A : public Recording {
  public:
    A() : Recording("A") {}
};
class B : public Recording {
  public:
    B() : Recording("B") {}
};
class C : public Recording {
  public:
    C() : Recording("C") {}
};

TEST(StateMachineTest, StatesAreKeyedByTypeAndOnlyARealChangeRunsTheHooks) {
    Host host;
    StateMachine<Host> machine(host, std::make_unique<A>());
    machine.AddState(std::make_unique<B>());
    // The constructor both initialises and begins its first state, while an added state is only
    // initialised and begins when a change makes it current.
    EXPECT_THAT(host.calls, ElementsAre("A.init", "A.begin", "B.init"));
    int changes = 0;
    auto subscription = machine.OnStateChanged().Subscribe([&] { ++changes; });

    host.calls.clear();
    machine.ChangeState<A>();
    machine.ChangeState<C>();  // never added
    EXPECT_TRUE(host.calls.empty()) << "to the current state, or to one not added: nothing";
    EXPECT_EQ(changes, 0);

    // The times add up to 0.75 while the state stays the same; the change below sets the count
    // back to 0.
    machine.Update(0.5f);
    machine.Update(0.25f);
    EXPECT_FLOAT_EQ(machine.ElapsedTimeInState(), 0.75f);
    host.calls.clear();
    machine.ChangeState<B>();
    EXPECT_THAT(host.calls, ElementsAre("A.end", "B.begin"));
    EXPECT_TRUE(machine.IsCurrent<B>());
    EXPECT_EQ(machine.PreviousState(), machine.GetState<A>());
    EXPECT_FLOAT_EQ(machine.ElapsedTimeInState(), 0.0f);
    EXPECT_EQ(changes, 1);

    host.calls.clear();
    machine.Update(0.1f);
    EXPECT_THAT(host.calls, ElementsAre("B.reason", "B.update"));

    // Replacing the current state ends the old one and begins the new one in its place.
    host.calls.clear();
    machine.AddState(std::make_unique<B>());
    // Both objects log as "B": the end comes from the old one, the init and begin from its
    // replacement.
    EXPECT_THAT(host.calls, ElementsAre("B.end", "B.init", "B.begin"));
    EXPECT_TRUE(machine.IsCurrent<B>());
    subscription.Dispose();
}

// A state that decides on a change in Reason: its Update does not run in that step.
class Leaving : public State<Host> {
  public:
    // The change takes effect within this call, while the machine is still in the middle of its
    // own Update.
    void Reason() override { Machine()->ChangeState<A>(); }
    void Update(float) override { GetContext()->calls.push_back("Leaving.update"); }
};

TEST(StateMachineTest, AChangeDecidedInReasonSkipsThatStepsUpdate) {
    Host host;
    StateMachine<Host> machine(host, std::make_unique<Leaving>());
    machine.AddState(std::make_unique<A>());
    host.calls.clear();
    machine.Update(0.1f);
    // The step stops after the change, so A begins but gets no reason or update until the next
    // step. Leaving does not record its end, hence the single entry.
    EXPECT_THAT(host.calls, ElementsAre("A.begin"));
    EXPECT_TRUE(machine.IsCurrent<A>());
}

}  // namespace
