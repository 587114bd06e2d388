/*
 * Tests how a Sequence places tweens and callbacks on its timeline and how it plays, loops,
 * rewinds, completes and is killed. Mark records which callback ran in which frame, Value tweens a
 * plain float, and the frame driver moves time on in chosen steps, so whole runs can be compared
 * with exact lists. CountdownTest builds one longer sequence for each of its tests and watches
 * which digits are visible after every frame.
 */
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Time;
using platform::engine::Transform;
using platform::tween::Ease;
using platform::tween::LoopType;
using platform::tween::Sequence;
using platform::tween::Tween;
using platform::tween::Tweens;

constexpr double kExact = 1.0 / 64;  // a step that adds up without rounding

class SequenceTest : public testsupport::FrameTest {
  protected:
    std::vector<std::pair<std::string, int>> events;
    // The frame number is read when the callback runs, not when it is made, so an event tells when
    // it happened.
    std::function<void()> Mark(std::string name) {
        return [this, name] { events.emplace_back(name, static_cast<int>(Time::FrameCount())); };
    }
    // Getter and setter hold a reference to the caller's float, which must outlive the tween. The
    // linear ease makes values along the way easy to predict: half the time gives half the
    // distance.
    Tween Value(float& value, float to, float duration) {
        return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
};

// Three digits that grow one after the other and shrink at fixed times, each shrink overlapping
// the end of its digit's growth.
class CountdownTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            // The index counts up while the name counts down: digits[0] is "Digit3", the first to
            // show.
            digits[i] = GameObject::Create("Digit" + std::to_string(3 - i))->Transform();
            digits[i]->SetLocalScale(glm::vec3(0.0f));
        }
        // Without SetAutoKill(false) the sequence would be gone after its first run and the tests
        // could not restart it.
        sequence = Tweens::NewSequence().SetAutoKill(false).OnComplete([this] { ++completions; });
        for (int i = 0; i < 3; ++i) {
            // Append continues from the sequence's current end, which the Insert of the round
            // before has pushed out. The growths thus run from 0 to 1.0, 1.2 to 2.2 and 2.2 to 3.2
            // s, and the shrinks from 1.0, 2.0 and 3.0 s for 0.2 s each.
            sequence.Append(Tweens::Scale(digits[i], 1.2f, 1.0f).SetEase(Ease::OutBack));
            sequence.Insert(1.0f + i, Tweens::Scale(digits[i], 0.0f, 0.2f).SetEase(Ease::OutQuad));
        }
    }

    // Which digits show after each of `frames` steps of 1/50 s; one character per digit.
    std::vector<std::string> Visible(int frames) {
        std::vector<std::string> shown;
        for (int f = 0; f < frames; ++f) {
            Frames(1, 0.02);
            std::string s;
            // The small threshold counts a scale that is zero but for rounding as hidden.
            for (Transform* digit : digits) s += digit->LocalScale().x > 1e-4f ? '#' : '.';
            shown.push_back(s);
        }
        return shown;
    }

    static std::vector<std::string> Expected() {
        // Frames of 1/50 s: digit 3 shows before 1.2 s, digit 2 until 2.2 s, digit 1 until 3.2 s.
        std::vector<std::string> expected;
        // Frame 60 is at 60 * 0.02 = 1.2 s, where one digit has just shrunk to nothing and the
        // next has not begun to grow, so no digit shows. The same holds at frame 110, and frame
        // 160 is the end at 3.2 s.
        for (int f = 1; f <= 160; ++f) {
            const char* s = f < 60     ? "#.."
                            : f == 60  ? "..."
                            : f < 110  ? ".#."
                            : f == 110 ? "..."
                            : f < 160  ? "..#"
                                       : "...";
            expected.emplace_back(s);
        }
        return expected;
    }

    Transform* digits[3] = {};
    Sequence sequence;
    int completions = 0;
};

TEST_F(CountdownTest, DigitsShowInTurnAndTheSequenceCompletesOnce) {
    EXPECT_FLOAT_EQ(sequence.Duration(), 3.2f);
    const std::vector<std::string> shown = Visible(160);
    EXPECT_EQ(shown, Expected());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sequence.IsActive());  // kept for a replay
    EXPECT_TRUE(sequence.IsComplete());
    // Another second of frames after the end shows that a finished sequence does not report
    // completion again.
    Visible(50);
    EXPECT_EQ(completions, 1);
}

TEST_F(CountdownTest, TheShrinkOverridesTheGrowthWhereTheyOverlap) {
    Visible(100);  // 2.0 s: digit 2's growth still has 0.2 s to go
    float last = digits[1]->LocalScale().x;
    EXPECT_GT(last, 1.0f);
    // These ten frames cover the shrink from 2.0 to 2.2 s. The growth ends at 2.2 s as well, with
    // a scale of 1.2, so reaching zero proves that the tween inserted later has the last word.
    for (int f = 0; f < 10; ++f) {
        Frames(1, 0.02);
        EXPECT_LT(digits[1]->LocalScale().x, last) << "frame " << f;
        last = digits[1]->LocalScale().x;
    }
    EXPECT_EQ(digits[1]->LocalScale(), glm::vec3(0.0f));
}

TEST_F(CountdownTest, RestartReplaysFromTheFirstDigitAndRewindHoldsTheStart) {
    Visible(160);
    sequence.Restart();
    EXPECT_EQ(Visible(160), Expected());
    EXPECT_EQ(completions, 2);

    // Stopped halfway through digit 2 and rewound: nothing shows and nothing moves.
    sequence.Restart();
    // Frame 80 is at 1.6 s, 0.4 s into the growth of digit 2.
    Visible(80);
    sequence.Rewind();
    for (Transform* digit : digits) EXPECT_EQ(digit->LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(sequence.IsPlaying());
    // Rewind also pauses: without that, two seconds of frames would bring digits back into view.
    Visible(100);
    for (Transform* digit : digits) EXPECT_EQ(digit->LocalScale(), glm::vec3(0.0f));

    // Restarted mid-way it starts over too.
    sequence.Restart();
    Visible(40);
    sequence.Restart();
    EXPECT_EQ(Visible(160), Expected());
    // The two runs that were broken off add nothing; only the three that reached the end count.
    EXPECT_EQ(completions, 3);
}

TEST_F(SequenceTest, ElementsArePlacedByAppendJoinAndInsert) {
    float a = 0, b = 0, c = 0, d = 0;
    Sequence sequence = Tweens::NewSequence();
    sequence.AppendCallback(Mark("c0"))
        .Append(Value(a, 1, 0.5f).OnStart(Mark("a")))                     // 0 .. 0.5
        .Join(Value(b, 1, 0.25f).OnStart(Mark("b")))                      // with a
        .AppendInterval(0.25f)                                            // to 0.75
        .AppendCallback(Mark("c1"))                                       // 0.75
        .Append(Value(c, 1, 0.125f).SetDelay(0.125f).OnStart(Mark("c")))  // 0.75, starts at 0.875
        .InsertCallback(0.25f, Mark("c2"))
        .Insert(0.5f, Value(d, 1, 0.25f).OnStart(Mark("d")).OnComplete(Mark("d done")))
        .Insert(0.5f, Tweens::NewSequence().AppendInterval(0.125f).AppendCallback(Mark("inner")))
        .OnComplete(Mark("done"));
    // The delay counts towards the length: 0.5 + 0.25 + (0.125 + 0.125) = 1.0. The inserted
    // elements all end earlier and do not extend it.
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
    Frames(64, kExact);
    // An event's frame is its time multiplied by 64, so 0.25 s is frame 16 and the inner callback
    // at 0.5 + 0.125 s is frame 40. What is due at time 0 runs in frame 1. Events that share a
    // frame come in the order in which their elements were added, hence "c1" before "d done" in
    // frame 48.
    const std::vector<std::pair<std::string, int>> expected{
        {"c0", 1},     {"a", 1},   {"b", 1},       {"c2", 16}, {"d", 32},
        {"inner", 40}, {"c1", 48}, {"d done", 48}, {"c", 56},  {"done", 64},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, 1.0f);
    // A sequence is killed on completion unless SetAutoKill(false) was called, as CountdownTest
    // does.
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, LoopsReplayChildrenAndCallbacks) {
    struct Case {
        LoopType type;
        std::vector<float> valueAfterEachQuarter;
    };
    // Each sample is taken 0.25 s after the last, halfway through or at the end of a 0.5 s round.
    // Yoyo plays its second round backwards and so ends at 0.
    const Case cases[] = {
        {LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f}},  // the end of a round is the start of the next
        {LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        // The reset starts the frame count afresh, so "done" falls in frame 64 for both cases.
        platform::engine::FrameLoop::Get().Reset();
        events.clear();
        float value = 0.0f;
        int steps = 0;
        Sequence sequence = Tweens::NewSequence()
                                .Append(Value(value, 1.0f, 0.5f))
                                .InsertCallback(0.25f, Mark("middle"))
                                .SetLoops(2, c.type)
                                .OnStepComplete([&] { ++steps; })
                                .OnComplete(Mark("done"));
        std::vector<float> values;
        for (int i = 0; i < 4; ++i) {
            Frames(16, kExact);
            values.push_back(value);
        }
        EXPECT_EQ(values, c.valueAfterEachQuarter) << static_cast<int>(c.type);
        // A step is complete at the end of each round, the last one included.
        EXPECT_EQ(steps, 2);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), (std::pair<std::string, int>{"done", 64}));
        // The middle callback runs in every round going forward.
        const auto middles =
            std::count_if(events.begin(), events.end(), [](auto& e) { return e.first == "middle"; });
        // In Yoyo's second round the time passes 0.25 s going backwards, and the callback stays
        // silent.
        EXPECT_EQ(middles, c.type == LoopType::Restart ? 2 : 1) << static_cast<int>(c.type);
    }
}

TEST_F(SequenceTest, CompleteJumpsToTheEndAndKillStopsEverything) {
    float a = 0, b = 0;
    Sequence first = Tweens::NewSequence()
                         .Append(Value(a, 1, 1.0f))
                         .AppendCallback(Mark("callback"))
                         .Append(Value(b, 2, 1.0f))
                         .OnComplete(Mark("done"));
    Frames(4);
    // Complete works within this call: both tweens jump to their ends, and the callback that was
    // still ahead runs before "done". No frame passes, so both events carry frame 4.
    first.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"callback", 4}, {"done", 4}}));
    EXPECT_FALSE(first.IsActive());

    events.clear();
    float c = 0;
    Sequence second = Tweens::NewSequence().Append(Value(c, 1, 1.0f)).AppendCallback(Mark("never"));
    // Sixteen steps are 0.25 s, so the kill comes a quarter of the way through the tween.
    Frames(16, kExact);
    second.Kill();
    const float frozen = c;
    // A hundred steps are more than 1.5 s, well past the point at which the tween would have ended
    // and the callback run.
    Frames(100, kExact);
    EXPECT_EQ(c, frozen);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, AChildWhoseTargetIsDestroyedDropsOutQuietly) {
    GameObject* doomed = GameObject::Create("Doomed");
    Transform* kept = GameObject::Create("Kept")->Transform();
    Sequence sequence = Tweens::NewSequence()
                            .Append(Tweens::Scale(doomed->Transform(), 2.0f, 0.5f).OnComplete(Mark("doomed")))
                            .Join(Tweens::Scale(kept, 3.0f, 0.5f))
                            .OnComplete(Mark("done"));
    Frames(10);
    // The target goes while its tween is running. The sequence carries on with the other child.
    Object::Destroy(doomed);
    Seconds(1.0);
    EXPECT_EQ(kept->LocalScale(), glm::vec3(3.0f));
    // The dropped child does not report completion, as it never reached its end, but the sequence
    // still does.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "done");
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, ""));
}

TEST_F(SequenceTest, AStartedSequenceTakesNoMoreChildren) {
    float a = 0, b = 0;
    Sequence sequence = Tweens::NewSequence().Append(Value(a, 1, 0.25f));
    // One frame is enough to start the sequence, and from then on its timeline is closed: Append
    // only warns and the duration stays at 0.25 s.
    Frames(1);
    Tween late = Value(b, 1, 0.25f);
    sequence.Append(late);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "started"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.25f);
    // The refused tween runs on its own.
    Seconds(0.25);
    EXPECT_EQ(b, 1.0f);

    // A tween placed once cannot be placed again.
    Tween child = Value(a, 0, 0.1f);
    Sequence one = Tweens::NewSequence().Append(child);
    // The first sequence already owns the child, so this Append is refused and the second one
    // stays empty with a duration of 0.
    Sequence two = Tweens::NewSequence().Append(child);
    EXPECT_FLOAT_EQ(two.Duration(), 0.0f);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "already placed"));
}

}  // namespace
