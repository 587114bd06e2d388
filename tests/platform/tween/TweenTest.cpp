/*
 * Advances the tween library one simulated frame at a time and compares values, callback order and
 * lifetimes with hand-computed frame counts. A test makes a tween through the static Tweens
 * functions, giving a Transform or a getter and setter pair, then runs the shared FrameLoop with
 * Frames or Seconds and reads the result. The loop, Time and the set of active tweens are global,
 * so tests with a table of cases reset the loop between cases. Setters and callbacks capture
 * locals by reference, so a tween still active when its locals end must be killed or dropped by a
 * reset before another frame runs.
 */
#include <glm/gtc/epsilon.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::FrameLoop;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Phase;
using platform::engine::Time;
using platform::engine::Transform;
using platform::tween::Ease;
using platform::tween::LoopType;
using platform::tween::Tween;
using platform::tween::Tweens;
using platform::tween::UpdateType;

// Halfway values in these tests rely on linear easing, often with steps of 1/64 s, which binary
// floating point holds exactly. With steps of 1/60 s the sums round, so such values are compared
// with a tolerance.
class TweenTest : public testsupport::FrameTest {
  protected:
    // Frames until `done` holds, at most `limit`; -1 if it never does.
    template <class Done>
    int FramesUntil(Done done, int limit, double step = kStep) {
        // Counting from 1 makes the result the number of frames run. The condition is tested after
        // a frame, so one that already holds on entry still costs a frame and returns 1.
        for (int i = 1; i <= limit; ++i) {
            Frames(1, step);
            if (done()) return i;
        }
        return -1;
    }

    Transform* NewTransform(const char* name = "Tweened") { return GameObject::Create(name)->Transform(); }
};

// A tween of 0.5 s takes 30 frames of 1/60 s. After 15 of them linear easing stands at half, and
// only the start callback has fired; step, complete and kill then arrive together in the last
// frame, in that order.
TEST_F(TweenTest, RunsFrameByFrameWithCallbacksInOrder) {
    Transform* t = NewTransform();
    t->SetLocalScale(glm::vec3(0.0f));
    std::vector<std::string> events;
    int updates = 0;
    Tween tween = Tweens::Scale(t, 1.0f, 0.5f)
                      .SetEase(Ease::Linear)
                      .OnStart([&] { events.push_back("start"); })
                      .OnUpdate([&] { ++updates; })
                      .OnStepComplete([&] { events.push_back("step"); })
                      .OnComplete([&] { events.push_back("complete"); })
                      .OnKill([&] { events.push_back("kill"); });
    EXPECT_EQ(t->LocalScale().x, 0.0f);  // nothing happens before the loop runs

    Frames(15);
    EXPECT_NEAR(t->LocalScale().x, 0.5f, 1e-5f);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    EXPECT_TRUE(tween.IsPlaying());

    // Frame 29 is the last one short of the end, which pins the end to exactly frame 30 rather
    // than somewhere near it.
    Frames(14);
    EXPECT_FALSE(tween.IsComplete());
    EXPECT_LT(t->LocalScale().x, 1.0f);
    Frames(1);  // the 30th frame of 1/60 s ends the half second
    // The end value is compared exactly: the last step must land on the target itself, not on a
    // sum of rounded steps.
    EXPECT_EQ(t->LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_EQ(updates, 30);
    // Completion also removes the tween, so the handle turns inactive and the active count returns
    // to 0 without a call to Kill.
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    Frames(10);
    EXPECT_EQ(updates, 30);
    tween.Restart();  // a killed tween ignores every call
    Frames(1);
    EXPECT_EQ(updates, 30);
}

// The 0.2 s delay covers 12 frames and the 0.3 s run another 18, so the start falls on frame 12
// and the end on frame 30. During the delay the setter is not called, which is why 0.25 is still
// there after 11 frames.
TEST_F(TweenTest, DelayWaitsOnTheTweensClockBeforeStarting) {
    float value = 0.0f;
    int startFrame = -1;
    int completeFrame = -1;
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.3f)
        .SetDelay(0.2f)
        .OnStart([&] { startFrame = static_cast<int>(Time::FrameCount()); })
        .OnComplete([&] { completeFrame = static_cast<int>(Time::FrameCount()); });
    value = 0.25f;  // the start value is read when the tween starts, not when it is made
    Frames(11);
    EXPECT_EQ(startFrame, -1);
    EXPECT_EQ(value, 0.25f);
    Frames(19);
    EXPECT_EQ(startFrame, 12);
    EXPECT_EQ(completeFrame, 30);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, MadeDuringAFrameStartsThenAndCountsTimeFromTheNextFrame) {
    float value = 0.0f;
    int made = -1;
    int started = -1;
    int completed = -1;
    // Something else is tweening already, so the tween step has counted the earlier frames.
    Tweens::DelayedCall(
        10.0f, [] {}, UpdateType::Scaled);
    // Declared before the hook is added so that the lambda can capture it by reference. The id is
    // assigned when Add returns and read only in frame 3, when the hook removes itself from inside
    // its own call.
    platform::engine::HookId hook = 0;
    hook = FrameLoop::Get().Add(Phase::Update, [&] {
        // The hook runs in frames 1 and 2 as well and must do nothing there.
        if (Time::FrameCount() != 3) return;
        made = 3;
        Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.1f)
            .OnStart([&] { started = static_cast<int>(Time::FrameCount()); })
            .OnComplete([&] { completed = static_cast<int>(Time::FrameCount()); });
        // A zero-length tween made in a frame is done in that frame's tween step.
        Tweens::Scale(NewTransform("Instant"), 3.0f, 0.0f);
        FrameLoop::Get().Remove(hook);
    });
    Frames(3);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(GameObject::Find("Instant")->Transform()->LocalScale(), glm::vec3(3.0f));
    Frames(6);
    EXPECT_EQ(completed, 9);  // 0.1 s is six frames after the one it was made in
    EXPECT_EQ(value, 1.0f);
}

// Measures how many frames a one-second tween takes on each clock. Scaled time follows the time
// scale: at 0.5 a frame adds 1/120 s, hence 120 frames, and at 0 it never ends. Unscaled and Real
// ignore the scale but differ on long frames: with steps of 1 s, Unscaled needs three frames and
// Real needs one.
TEST_F(TweenTest, EachClockCountsItsOwnTime) {
    struct Case {
        UpdateType clock;
        float timeScale;
        double step;
        int framesForOneSecond;  // -1: never
    };
    const Case cases[] = {
        {UpdateType::Scaled, 1.0f, 1.0 / 60, 60},
        {UpdateType::Scaled, 0.5f, 1.0 / 60, 120},
        {UpdateType::Scaled, 0.0f, 1.0 / 60, -1},
        {UpdateType::Unscaled, 0.0f, 1.0 / 60, 60},
        {UpdateType::Real, 0.0f, 1.0 / 60, 60},
        {UpdateType::Unscaled, 1.0f, 1.0, 3},  // a step counts 1/3 s
        {UpdateType::Real, 1.0f, 1.0, 1},
    };
    for (const Case& c : cases) {
        // Also clears the tween that the zero-scale case leaves unfinished. Its setter refers to
        // the previous pass's value, so it has to go before another frame runs.
        FrameLoop::Get().Reset();
        Time::SetTimeScale(c.timeScale);
        float value = 0.0f;
        Tween tween =
            Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetUpdate(c.clock);
        // The limit of 200 lies above the longest expected run of 120 frames, so -1 means that the
        // clock stood still and not that the wait was cut short.
        const int frames = FramesUntil([&] { return !tween.IsActive(); }, 200, c.step);
        EXPECT_EQ(frames, c.framesForOneSecond)
            << "clock " << static_cast<int>(c.clock) << " scale " << c.timeScale << " step " << c.step;
    }
    // The time scale is global. The last case already leaves it at 1, but setting it here keeps
    // that true if the table is reordered.
    Time::SetTimeScale(1.0f);
}

// Three calls of 0.4 s are made while the time scale is 0. The unscaled and real ones fire on
// frame 24; the scaled one has gathered no time by then, nor after five more seconds.
TEST_F(TweenTest, DelayedCallsFollowTheirClock) {
    Time::SetTimeScale(0.0f);
    std::vector<std::string> calls;
    Tweens::DelayedCall(
        0.4f, [&] { calls.push_back("scaled"); }, UpdateType::Scaled);
    Tweens::DelayedCall(
        0.4f, [&] { calls.push_back("unscaled"); }, UpdateType::Unscaled);
    Tweens::DelayedCall(
        0.4f, [&] { calls.push_back("real"); }, UpdateType::Real);
    Frames(23);
    EXPECT_TRUE(calls.empty());
    Frames(1);  // 24 frames of 1/60 s
    EXPECT_EQ(calls, (std::vector<std::string>{"unscaled", "real"}));
    Seconds(5.0);
    EXPECT_EQ(calls.size(), 2u);  // scaled time stands still

    // No scaled time was stored up during the standstill, so the remaining call needs its full 24
    // frames from here.
    Time::SetTimeScale(1.0f);
    Frames(24);
    EXPECT_EQ(calls, (std::vector<std::string>{"unscaled", "real", "scaled"}));

    // A delayed call can be called off through its handle.
    bool ran = false;
    Tween call = Tweens::DelayedCall(
        0.1f, [&] { ran = true; }, UpdateType::Scaled);
    // Three frames are 0.05 s, half of the delay, so the call is still pending when it is killed.
    Frames(3);
    call.Kill();
    Seconds(1.0);
    EXPECT_FALSE(ran);
}

// Samples the value at chosen times within looped tweens. Yoyo runs odd-numbered loops forward and
// even-numbered ones backward: at 1.25 s the second loop is a quarter done and has come down to
// 0.75, and at 2.25 s the third is climbing again at 0.25. Restart gives 0.25 at 1.25 s, because
// its second loop begins from 0 again.
TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Sample {
        double at;
        float value;
    };
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<Sample> samples;
        int stepsAtEnd;
        bool completes;
    };
    // The restart case has no sample at 1.0 or 2.0, where the value jumps from 1 back to 0. The
    // endless case stops at 9.5 s, after nine finished loops and halfway down the tenth, hence 9
    // steps and no completion.
    const Case cases[] = {
        {"restart x3",
         3,
         LoopType::Restart,
         {{0.5, 0.5f}, {1.25, 0.25f}, {2.75, 0.75f}, {3.0, 1.0f}},
         3,
         true},
        {"yoyo x2", 2, LoopType::Yoyo, {{0.5, 0.5f}, {1.0, 1.0f}, {1.25, 0.75f}, {2.0, 0.0f}}, 2, true},
        {"yoyo forever",
         -1,
         LoopType::Yoyo,
         {{0.5, 0.5f}, {1.0, 1.0f}, {1.5, 0.5f}, {2.0, 0.0f}, {2.25, 0.25f}, {9.5, 0.5f}},
         9,
         false},
    };
    constexpr double kExact = 1.0 / 64;  // a step that adds up without rounding
    for (const Case& c : cases) {
        FrameLoop::Get().Reset();
        float value = 0.0f;
        int steps = 0;
        int completes = 0;
        Tween tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnStepComplete([&] { ++steps; })
                          .OnComplete([&] { ++completes; });
        double now = 0.0;
        for (const Sample& s : c.samples) {
            // Converts the gap between two samples into whole frames: from 0.5 to 1.25 it is 0.75
            // * 64 = 48. Adding 0.5 before the cast rounds to the nearest count instead of cutting
            // off.
            Frames(static_cast<int>((s.at - now) / kExact + 0.5), kExact);
            now = s.at;
            EXPECT_NEAR(value, s.value, 1e-5f) << c.name << " at " << s.at;
        }
        EXPECT_EQ(steps, c.stepsAtEnd) << c.name;
        // Completion is reported once for the whole run, while the step callback reports the end
        // of each loop.
        EXPECT_EQ(completes, c.completes ? 1 : 0) << c.name;
        EXPECT_EQ(tween.IsActive(), !c.completes) << c.name;
        tween.Kill();  // `value` goes out of scope
    }

    // An endless loop runs until it is killed.
    float pulse = 1.0f;
    Tween endless = Tweens::To([&] { return pulse; }, [&](float v) { pulse = v; }, 1.2f, 1.0f)
                        .SetEase(Ease::InOutSine)
                        .SetLoops(-1, LoopType::Yoyo);
    Seconds(100.0);
    EXPECT_TRUE(endless.IsPlaying());
    // Kill without completing leaves the value wherever the loop had brought it, so the frozen
    // value need not be 1 or 1.2.
    endless.Kill();
    const float frozen = pulse;
    Frames(10);
    EXPECT_EQ(pulse, frozen);
}

// Three tweens belong to A: the scale, the move, and the fade that SetTarget ties to it. Kill
// returns that count, runs the kill callback but not the complete callback, and leaves the values
// as they were at 0.5 s.
TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    Transform* a = NewTransform("A");
    Transform* b = NewTransform("B");
    float fade = 0.0f;
    std::vector<std::string> events;
    Tweens::Scale(a, 2.0f, 1.0f).OnKill([&] { events.push_back("a scale killed"); }).OnComplete([&] {
        events.push_back("a scale complete");
    });
    Tweens::LocalMove(a, {5, 0, 0}, 1.0f);
    Tweens::Fade([&] { return fade; }, [&](float v) { fade = v; }, 1.0f, 1.0f).SetTarget(a);
    Tweens::Scale(b, 2.0f, 1.0f);
    // Lasts 10 s so that it is still active after the one second run here. Its setter discards the
    // value, so it cannot disturb fade, which the test expects to stay frozen.
    Tweens::To([&] { return fade; }, [&](float) {}, 1.0f, 10.0f).SetId("by-id");
    Frames(30);

    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(a), 3);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_EQ(events, std::vector<std::string>{"a scale killed"});
    const glm::vec3 frozenScale = a->LocalScale();
    const glm::vec3 frozenPosition = a->LocalPosition();
    const float frozenFade = fade;
    Frames(30);
    EXPECT_EQ(a->LocalScale(), frozenScale);
    EXPECT_EQ(a->LocalPosition(), frozenPosition);
    EXPECT_EQ(fade, frozenFade);
    // B's scale has had its 60 frames and finished on its own, which leaves the tween with the id
    // as the last active one.
    EXPECT_EQ(b->LocalScale(), glm::vec3(2.0f));

    EXPECT_EQ(Tweens::Kill("by-id"), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // Killing through the scene object reaches its transform's tweens; `complete` ends them first.
    Transform* c = NewTransform("C");
    bool completed = false;
    Tweens::Scale(c, 4.0f, 1.0f).OnComplete([&] { completed = true; });
    Frames(5);
    // Five frames are far from the 60 needed, so the end value and the complete callback can only
    // come from this call.
    EXPECT_EQ(Tweens::Kill(c->GameObject(), true), 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(c->LocalScale(), glm::vec3(4.0f));
}

// Destroying the object ends its tweens without the complete or kill callback. The fade writes to
// a plain float and is tied to the object by SetTarget alone, so it shows that the target's
// lifetime matters even where the setter never touches it.
TEST_F(TweenTest, DestroyedTargetStopsTheTweenSilently) {
    GameObject* object = GameObject::Create("Doomed");
    int callbacks = 0;
    Tweens::Scale(object->Transform(), 2.0f, 1.0f)
        .OnUpdate([&] { ++callbacks; })
        .OnComplete([&] { ++callbacks; })
        .OnKill([&] { ++callbacks; });
    float alpha = 0.0f;
    Tweens::Fade([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 1.0f)
        .SetTarget(object)
        .OnKill([&] { ++callbacks; });
    Frames(10);
    const int before = callbacks;
    const float alphaBefore = alpha;
    Object::Destroy(object);
    // Two seconds is longer than either tween would have run, so a late completion would be
    // counted too.
    Seconds(2.0);
    EXPECT_EQ(callbacks, before);
    EXPECT_EQ(alpha, alphaBefore);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, ""));
}

// Two tweens on the same scale both stay active, and within a frame the one made later writes
// last. The earlier one keeps counting its time while its writes are covered.
TEST_F(TweenTest, LaterTweenWinsWhileBothRun) {
    Transform* t = NewTransform();
    t->SetLocalScale(glm::vec3(1.0f));
    constexpr double kExact = 1.0 / 64;
    Tweens::Scale(t, 2.0f, 1.0f).SetEase(Ease::Linear);  // 1 -> 2 over a second
    Frames(32, kExact);
    EXPECT_NEAR(t->LocalScale().x, 1.5f, 1e-5f);
    Tweens::Scale(t, 0.0f, 0.25f).SetEase(Ease::Linear);  // to 0 over a quarter second
    // Eight of the later tween's 16 frames bring it halfway from 1.515625 to 0, about 0.758.
    Frames(8, kExact);
    // The later one reads its start in its first step, after the earlier one wrote 1 + 33/64.
    EXPECT_NEAR(t->LocalScale().x, (1.0f + 33.0f / 64) / 2, 1e-5f);
    Frames(8, kExact);
    EXPECT_NEAR(t->LocalScale().x, 0.0f, 1e-5f);
    // The first tween has now run 32 + 8 + 8 + 8 = 56 of its 64 frames, so it writes 1 + 56/64 =
    // 1.875 as though nothing had intervened.
    Frames(8, kExact);
    EXPECT_NEAR(t->LocalScale().x, 1.875f, 1e-5f);  // the first one goes on once the later one is done
}

// Turns about Z between angles on either side of 0. From 350 to 10 the plain difference is 340
// degrees but the shorter arc is 20, so halfway lies at 0 and not at 180. No case is exactly 180
// degrees apart, where both ways would be equally short.
TEST_F(TweenTest, LocalRotationTurnsTheShorterWay) {
    struct Case {
        float from, to, halfway;
    };
    const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {0, 90, 45}, {270, 0, 315}, {300, 60, 0}};
    constexpr double kExact = 1.0 / 64;
    for (const Case& c : cases) {
        FrameLoop::Get().Reset();
        Transform* t = NewTransform();
        t->SetLocalEulerAngles({0, 0, c.from});
        Tweens::LocalRotate(t, {0, 0, c.to}, 1.0f).SetEase(Ease::Linear);
        float widest = 0.0f;
        for (int i = 0; i < 64; ++i) {
            Frames(1, kExact);
            // Angle travelled from the start must never exceed the shorter arc.
            const float travelled = glm::degrees(
                glm::angle(glm::inverse(Transform::EulerToQuaternion({0, 0, c.from})) * t->LocalRotation()));
            // A quaternion and its negative are the same rotation, so the angle may come out as
            // 350 for a turn of 10. Taking the smaller of it and its complement to 360 removes
            // that ambiguity.
            widest = std::max(widest, std::min(travelled, 360.0f - travelled));
            // Index 31 is the 32nd frame of 64, exactly half of the second.
            if (i == 31) {
                const glm::quat expected = Transform::EulerToQuaternion({0, 0, c.halfway});
                // The dot product of two unit quaternions is 1 or -1 when they describe the same
                // rotation, so its absolute value is compared.
                EXPECT_NEAR(std::abs(glm::dot(t->LocalRotation(), expected)), 1.0f, 1e-5f)
                    << c.from << " -> " << c.to;
            }
        }
        // For 300 to 60 the difference is 240 and the arc is min(240, 120) = 120. The widest angle
        // seen may exceed it only by the rounding margin.
        const float arc = std::min(std::abs(c.to - c.from), 360.0f - std::abs(c.to - c.from));
        EXPECT_LE(widest, arc + 0.01f) << c.from << " -> " << c.to;
        EXPECT_NEAR(std::abs(glm::dot(t->LocalRotation(), Transform::EulerToQuaternion({0, 0, c.to}))), 1.0f,
                    1e-6f);
    }
}

// The point is given in world space while the object hangs under a parent turned by 90 degrees, so
// the turn has to allow for the parent. Forward goes from +X to +Z, and Up must end at +Y, which
// rules out a roll.
TEST_F(TweenTest, LookAtTurnsForwardTowardThePoint) {
    Transform* parent = NewTransform("Parent");
    parent->SetPosition({1, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    Transform* t = GameObject::Create("Looker", parent->GameObject())->Transform();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    const glm::vec3 forwardBefore = t->Forward();  // +X: the parent turns it
    const glm::vec3 point{1, 0, 5};                // straight along world +Z from the object
    constexpr double kExact = 1.0 / 64;
    Tweens::LookAt(t, point, 0.5f).SetEase(Ease::Linear);
    Frames(16, kExact);
    // 16 of 32 frames is half the turn. The normalized sum of two perpendicular unit vectors is
    // their bisector, here about (0.707, 0, 0.707), or 45 degrees.
    const glm::vec3 halfway = glm::normalize(forwardBefore + glm::vec3(0, 0, 1));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t->Forward(), halfway, 1e-4f)));
    Frames(16, kExact);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t->Forward(), glm::vec3(0, 0, 1), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t->Up(), glm::vec3(0, 1, 0), 1e-5f)));
}

// Both children get the same numbers under a parent shifted by 10 on X. Move reaches (1, 2, 3) in
// the world; LocalMove reaches it relative to the parent, which is x = 11 in the world. Just the
// end positions are checked, so the easing does not matter.
TEST_F(TweenTest, MovesInWorldOrLocalSpace) {
    Transform* parent = NewTransform("Parent");
    parent->SetPosition({10, 0, 0});
    Transform* world = GameObject::Create("World", parent->GameObject())->Transform();
    Transform* local = GameObject::Create("Local", parent->GameObject())->Transform();
    Tweens::Move(world, {1, 2, 3}, 0.5f);
    Tweens::LocalMove(local, {1, 2, 3}, 0.5f);
    Seconds(0.5);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(world->Position(), glm::vec3(1, 2, 3), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(local->LocalPosition(), glm::vec3(1, 2, 3), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(local->Position(), glm::vec3(11, 2, 3), 1e-5f)));
}

// Runs one tween for each value type side by side. At 32 of 64 frames the components are exact
// halves that a float can hold, so the checks use equality. The fade starts with alpha 1 and
// passes 0.5 on its way to 0.
TEST_F(TweenTest, ValueTweensOfEveryKind) {
    glm::vec2 v2{0, 0};
    glm::vec3 v3{0, 0, 0};
    glm::vec4 v4{0, 0, 0, 0};
    platform::engine::Color color{0, 0, 0, 0};
    platform::engine::Color faded{0.2f, 0.4f, 0.6f, 1.0f};
    Tweens::To([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(2, 4), 1.0f).SetEase(Ease::Linear);
    Tweens::To([&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, glm::vec3(2, 4, 6), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return v4; }, [&](glm::vec4 v) { v4 = v; }, glm::vec4(2, 4, 6, 8), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return color; }, [&](platform::engine::Color c) { color = c; }, {1, 1, 1, 1}, 1.0f)
        .SetEase(Ease::Linear);
    Tweens::FadeColor([&] { return faded; }, [&](platform::engine::Color c) { faded = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    constexpr double kExact = 1.0 / 64;
    Frames(32, kExact);
    EXPECT_EQ(v2, glm::vec2(1, 2));
    EXPECT_EQ(v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(v4, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(color, (platform::engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(faded.a, 0.5f);
    // This write falls in the middle of the fade. It survives because the fade changes alpha on
    // the colour as it is now; writing back the colour read at the start would restore 0.2.
    faded.r = 0.9f;  // a fade leaves the colour channels to others
    Frames(32, kExact);
    EXPECT_EQ(faded, (platform::engine::Color{0.9f, 0.4f, 0.6f, 0.0f}));
}

// A pause stops the tween's own time: 16 frames, 100 paused ones and 16 more give 32/64 = 0.5, not
// the end value. Complete then writes 1 at once, with no frame in between, and makes the handle
// inactive.
TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
    float value = 0.0f;
    Tween tween =
        Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    constexpr double kExact = 1.0 / 64;
    Frames(16, kExact);
    tween.Pause();
    Frames(100, kExact);
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(tween.IsPlaying());
    tween.TogglePause();
    Frames(16, kExact);
    EXPECT_EQ(value, 0.5f);
    tween.Complete();
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(tween.IsActive());
}

// The exception is thrown around 0.1 s, midway through the other tween. It must be caught inside
// the loop and its text logged, or it would leave Seconds and the second tween would never reach
// 1.
TEST_F(TweenTest, AThrowingCallbackIsLoggedAndOthersGoOn) {
    float value = 0.0f;
    Tweens::DelayedCall(
        0.1f, [] { throw std::runtime_error("boom"); }, UpdateType::Scaled);
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2f);
    Seconds(0.2);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "boom"));
    EXPECT_EQ(value, 1.0f);
}

// A reset drops the pending call and the endless loop without running the callback. The second
// half shows that the tween step still takes part in the frame loop afterwards, since a new tween
// finishes in its normal time.
TEST_F(TweenTest, LoopResetDropsEveryTweenAndLaterOnesStillRun) {
    bool ran = false;
    Tweens::DelayedCall(
        0.1f, [&] { ran = true; }, UpdateType::Real);
    Tweens::Scale(NewTransform(), 2.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    EXPECT_EQ(Tweens::ActiveCount(), 2);
    FrameLoop::Get().Reset();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Seconds(1.0);
    EXPECT_FALSE(ran);

    float value = 0.0f;
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f);
    Seconds(0.5);
    EXPECT_EQ(value, 1.0f);
}

// With no transform there is nothing to animate, so Scale logs a warning and returns a handle that
// tests false. Chained setters, Restart and Kill on that handle do nothing, so calling code can go
// on without checking it.
TEST_F(TweenTest, MissingTransformGivesAnEmptyHandle) {
    Tween tween = Tweens::Scale(nullptr, 1.0f, 1.0f).SetEase(Ease::OutBack).OnComplete([] {});
    EXPECT_FALSE(tween);
    tween.Restart();
    tween.Kill(true);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "missing"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
