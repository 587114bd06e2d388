/*
 * Runs one set of tests on three components that step through a list of sprites, each paired with
 * the target it draws on. Kind hides the differences between targets, and the fixture turns
 * simulated frames into animation steps, so a test can list the frame index expected after each
 * step. Play resets the index and starts a named timer; the timer's steps then move the index and
 * show its sprite. The last test stands apart and covers the automatic start without a target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/helpers/Animation2D.h"
#include "app/helpers/AnimationImage.h"
#include "app/helpers/AnimationUi.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Invoker.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

// Each sprite is an object of its own, so comparing pointers tells exactly which frame is shown.
std::vector<std::shared_ptr<engine::Sprite>> MakeFrames(int count) {
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), {0, 0, 2, 2}));
    }
    return frames;
}

// Each animation component with its target and a way to read what the target shows.
template <class A, class Target>
struct Kind {
    using Animation = A;
    // The target goes on first, so it is there when the animation looks for it.
    static A* Make(engine::GameObject* object) {
        object->AddComponent<Target>();
        return object->AddComponent<A>();
    }
    static std::shared_ptr<engine::Sprite> Shown(engine::GameObject* object) {
        // The two targets name their getter differently. The branch has to be resolved at compile
        // time, since the other call would not compile for this type.
        if constexpr (std::is_same_v<Target, engine::SpriteRenderer>) {
            return object->GetComponent<Target>()->Sprite();
        } else {
            return object->GetComponent<Target>()->GetSprite();
        }
    }
    static void Show(engine::GameObject* object, std::shared_ptr<engine::Sprite> sprite) {
        object->GetComponent<Target>()->SetSprite(std::move(sprite));
    }
};

template <class K>
class FrameAnimationTest : public testsupport::FrameTest {
  protected:
    static constexpr float kSpeed = 0.1f;
    // Six frames of 1/60 second make 0.1 second, the length of one step at kSpeed. Changing one of
    // the two constants means changing the other.
    static constexpr int kFramesPerStep = 6;  // of 1/60 s

    void SetUp() override {
        FrameTest::SetUp();
        object = engine::GameObject::Create("Animated");
        animation = K::Make(object);
        // With the first delay as long as a step, the first index already falls into the first
        // group of six frames, and Steps(n) gives n steps from the start.
        animation->startIn = kSpeed;
        animation->speed = kSpeed;
        animation->frames = frames;
        Frames(1);  // started
    }

    // Runs steps and returns the index after each.
    std::vector<int> Steps(int count) {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            Frames(kFramesPerStep);
            ids.push_back(animation->id);
        }
        return ids;
    }
    // The timer is asked separately from isPlaying because the two differ during a pause: the
    // timer goes on while the animation stands still.
    bool TimerRuns() const { return ui::Invoker::IsInvoking(*animation, "PlayAnimation"); }
    std::shared_ptr<engine::Sprite> Shown() const { return K::Shown(object); }

    // Four frames, so the indexes run from 0 to 3. The fixture keeps its own references, which the
    // test of released frames counts.
    std::vector<std::shared_ptr<engine::Sprite>> frames = MakeFrames(4);
    engine::GameObject* object = nullptr;
    typename K::Animation* animation = nullptr;
};

using Kinds = ::testing::Types<Kind<Animation2D, engine::SpriteRenderer>, Kind<AnimationImage, ui::Image>,
                               Kind<AnimationUi, ui::Image>>;
TYPED_TEST_SUITE(FrameAnimationTest, Kinds);

TYPED_TEST(FrameAnimationTest, StepSequencesOfTheFourModes) {
    struct Case {
        const char* name;
        bool reverse;
        bool loop;
        int steps;
        std::vector<int> ids;
        bool endsPlaying;
    };
    // At an end the index stays for one more step. Forward once ends there (3, 3), and a ping-pong
    // turns there (3, 3, 2). A plain loop goes from 3 to 0 without that pause, while a looped
    // ping-pong turns at 0 as well (0, 0, 1).
    const Case cases[] = {
        {"forward once", false, false, 4, {1, 2, 3, 3}, false},
        {"forward looped", false, true, 6, {1, 2, 3, 0, 1, 2}, true},
        {"ping-pong once", true, false, 8, {1, 2, 3, 3, 2, 1, 0, 0}, false},
        {"ping-pong looped", true, true, 10, {1, 2, 3, 3, 2, 1, 0, 0, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Play leaves the direction as it was, so it is set to forward by hand to make each case
        // start alike.
        this->animation->reversing = false;
        this->animation->Play(c.reverse, c.loop, true);
        EXPECT_EQ(this->Steps(c.steps), c.ids);
        EXPECT_EQ(this->animation->isPlaying, c.endsPlaying);
        EXPECT_EQ(this->TimerRuns(), c.endsPlaying);
        // A run that has ended must not leave the backward direction set.
        EXPECT_FALSE(this->animation->reversing && !c.endsPlaying);
        EXPECT_EQ(this->Shown(), this->frames[this->animation->id]);  // the last frame stays
        this->animation->Pause();
        this->Steps(1);
    }
}

TYPED_TEST(FrameAnimationTest, RestartingDuringTheBackwardHalfKeepsItGoingBack) {
    this->animation->Play(true, false, true);
    this->Steps(5);  // 1, 2, 3, 3, 2: going back
    ASSERT_TRUE(this->animation->reversing);
    this->animation->Play(true, false, true);
    // Play puts the index back to 0 but keeps the direction. The next step therefore finds itself
    // at the end of the way back and finishes instead of going to 1.
    EXPECT_EQ(this->animation->id, 0);
    EXPECT_EQ(this->Steps(1), (std::vector<int>{0}));  // from frame 0 it turns, and without loop ends
    EXPECT_FALSE(this->animation->reversing);
    EXPECT_FALSE(this->animation->isPlaying);
    EXPECT_FALSE(this->TimerRuns());
}

TYPED_TEST(FrameAnimationTest, PauseFreezesTheFrameAndResumeGoesOnFromIt) {
    this->animation->Play(false, true, true);
    this->Steps(2);
    this->animation->Pause();
    // The three steps pass with the timer running but do not move the index from 2. After Resume
    // the next steps are 3 and then, through the loop, 0.
    EXPECT_EQ(this->Steps(3), (std::vector<int>{2, 2, 2}));
    EXPECT_FALSE(this->animation->isPlaying);
    EXPECT_TRUE(this->TimerRuns());
    this->animation->Resume();
    EXPECT_EQ(this->Steps(2), (std::vector<int>{3, 0}));
}

// Index 0 is also the last index, so the first step has nowhere to go and ends the run.
TYPED_TEST(FrameAnimationTest, ASingleFrameEndsAtItsFirstStep) {
    this->animation->frames = MakeFrames(1);
    this->animation->Play(false, false, true);
    EXPECT_EQ(this->Steps(1), (std::vector<int>{0}));
    EXPECT_FALSE(this->animation->isPlaying);
    EXPECT_FALSE(this->TimerRuns());
}

TYPED_TEST(FrameAnimationTest, EveryPlayWaitsStartInAgainAndShowsNothingBeforeItsFirstStep) {
    auto before = MakeFrames(1).front();
    TypeParam::Show(this->object, before);
    this->animation->startIn = 0.5f;
    this->animation->Play(false, false, true);
    this->Seconds(0.4);
    // 0.4 seconds of the first delay of 0.5 are over. Were it to go on, a step would fall into the
    // next 0.4 seconds.
    this->animation->Play(false, false, true);  // the delay starts again
    this->Seconds(0.4);
    EXPECT_EQ(this->Shown(), before);
    EXPECT_EQ(this->animation->id, 0);
    // Now 0.5 seconds have passed since the second Play. The first step goes to index 1, so frame
    // 0 is not shown by Play or by the step.
    this->Seconds(0.1);
    EXPECT_EQ(this->animation->id, 1);
    EXPECT_EQ(this->Shown(), this->frames[1]);
}

TYPED_TEST(FrameAnimationTest, TheTimerEndsWithTheComponent) {
    // The component alone: its target stays and keeps the frame it showed, although the loop
    // would have gone on. The component with its object: both go. Either way the frames are let go.
    engine::Object::Destroy(this->object);
    // The fixture's first animation holds the same sprites and has to be gone before use counts
    // are compared.
    this->Frames(1);
    for (const bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
        this->object = engine::GameObject::Create("Animated");
        this->animation = TypeParam::Make(this->object);
        this->animation->speed = this->kSpeed;
        this->animation->frames = this->frames;
        this->Frames(1);
        this->animation->Play(false, true, true);
        this->Steps(2);
        // A raw pointer, because a shared one would add to the use count checked below.
        const engine::Sprite* shown = this->Shown().get();
        ASSERT_NE(shown, nullptr);
        if (wholeObject) {
            engine::Object::Destroy(this->object);
        } else {
            engine::Object::Destroy(this->animation);
        }
        this->animation = nullptr;
        this->Frames(4 * this->kFramesPerStep);
        if (!wholeObject) {
            EXPECT_EQ(this->Shown().get(), shown) << "a destroyed component stepped its target";
        }
        for (std::size_t i = 0; i < this->frames.size(); ++i) {
            if (!wholeObject && this->frames[i].get() == shown) continue;  // the target still shows it
            // The one remaining reference is the fixture's own list; a higher count would mean
            // that the destroyed component or its timer still holds the frame.
            EXPECT_EQ(this->frames[i].use_count(), 1) << "frame " << i << " is still held";
        }
        if (!wholeObject) engine::Object::Destroy(this->object);
        this->Frames(1);
    }
}

TEST(FrameAnimationStart, AnAutomaticStartUsesItsFlagsAndAMissingTargetShowsNothing) {
    // This test has no fixture, so it resets the shared frame loop itself, before and after, to
    // keep objects from passing between tests.
    engine::FrameLoop::Get().Reset();
    engine::GameObject* object = engine::GameObject::Create("NoTarget");
    auto* animation = object->AddComponent<AnimationImage>();
    animation->frames = MakeFrames(3);
    animation->automaticallyStart = true;
    animation->autoStartLoop = true;
    animation->autoStartReverse = false;
    animation->startIn = 0.0f;
    animation->speed = 0.1f;
    engine::FrameLoop::Get().Run(1, 1.0 / 60);
    // The automatic start hands its own two flags on to the ones that Play sets.
    EXPECT_FALSE(animation->reverse);
    EXPECT_TRUE(animation->loop);
    EXPECT_FALSE(animation->image);
    // Half a second holds several steps of 0.1, more than the three frames, so the loop wraps
    // without an image to draw on.
    engine::FrameLoop::Get().Run(30, 1.0 / 60);
    EXPECT_TRUE(animation->isPlaying);
    engine::FrameLoop::Get().Reset();
}

}  // namespace
