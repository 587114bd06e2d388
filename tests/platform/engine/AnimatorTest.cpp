/*
 * Drives an Animator through a controller with two states and checks how a trigger moves it, when
 * it falls back to the default state and which callbacks run on the way. The fixture builds the
 * controller, and the tests set triggers and let frames pass before they look at the result. A
 * behaviour attached to the timed state records entries and exits, while the state's own callback
 * collects the times it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::engine;

struct Recorder : StateMachineBehaviour {
    std::vector<std::string> calls;
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int) override {
        // Enter asks with the layer-qualified name and exit with the bare one, so the recorded
        // strings also show that IsName accepts both.
        calls.push_back(info.IsName("Base Layer.PlayShort") ? "enter PlayShort" : "enter other");
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& info, int) override {
        calls.push_back(info.IsName("PlayShort") ? "exit PlayShort" : "exit other");
    }
};

class AnimatorTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        auto controller = std::make_shared<AnimatorController>();
        const int base = controller->AddLayer("Base Layer");
        controller->AddState(base, "Idle");
        // The length is in seconds, but the callback receives normalised time, which ends at 1.0
        // and not at 0.5.
        controller->AddState(base, "PlayShort", 0.5f, [this](float t) { times.push_back(t); });
        // The empty source name stands for any state, so the trigger works from Idle and also from
        // PlayShort itself, which then restarts.
        controller->AddTransition(base, "", "PlayShort", "IsPlayShort");
        recorder = std::make_shared<Recorder>();
        controller->AddBehaviour(base, "PlayShort", recorder);
        animator = GameObject::Create("Animal")->AddComponent<Animator>();
        animator->SetController(controller);
    }
    Animator* animator = nullptr;
    std::shared_ptr<Recorder> recorder;
    std::vector<float> times;
};

TEST_F(AnimatorTest, TriggerEntersTheStateWhichReturnsToTheDefaultAfterItsLength) {
    Frames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
    animator->SetTrigger("IsPlayShort");
    Frames(1);
    EXPECT_FALSE(animator->IsTriggerSet("IsPlayShort")) << "the transition uses the trigger";
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Base Layer.PlayShort"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.PlayShort"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"enter PlayShort"});
    // Runs past the 0.5 second length. Unclamped, 0.6 / 0.5 would give 1.2, so the last sample
    // shows that the time stops at 1.0.
    Seconds(0.6);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"enter PlayShort", "exit PlayShort"}));
    ASSERT_FALSE(times.empty());
    EXPECT_FLOAT_EQ(times.back(), 1.0f) << "the clip ends at its last pose";
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsAPlayingState) {
    animator->SetTrigger("IsPlayShort");
    Seconds(0.25);
    animator->SetTrigger("IsPlayShort");
    Frames(1);
    // Without a restart the state would be about half way, at 0.25 / 0.5 = 0.5.
    EXPECT_LT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "enter PlayShort"), 2);
    EXPECT_EQ(animator->GetBehaviour<Recorder>(), recorder.get());
}

TEST_F(AnimatorTest, WithoutAControllerTriggersOnlyStaySet) {
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Go");
    Frames(2);
    EXPECT_TRUE(bare->IsTriggerSet("Go"));
    EXPECT_EQ(bare->TriggerCount("Go"), 1);
    // With no controller there is no current state, and the query answers with a zero hash.
    EXPECT_EQ(bare->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
}

}  // namespace
