// The quiz played with the real tracker on synthetic camera frames of the printed cards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/helpers/RandomOrder.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIView.h"
#include "tests/app/scenes/game/QuizFixture.h"

namespace quiztest {
namespace {

using platform::ar::SyntheticTarget;
using zorp::Project::Helper::RandomOrder;

// Computes the order a seed gives with the same generator and shuffle as the game, so expected
// orders follow from the seed and are not written out by hand. The result lists quiz indices in
// playing order: with two quizzes it is either 0, 1 or 1, 0.
std::vector<int> OrderFor(std::uint32_t seed, int count) {
    RandomOrder::Generator generator(seed);
    return RandomOrder::Indices(count, generator);
}

class QuizTrackerTest : public QuizFixture {
  protected:
    // A view still in its show animation counts as up, so a false result means that the finish has
    // not even begun to appear.
    bool FinishUp() const {
        auto& element = *Finish().element;
        return element.IsVisible() || element.IsShowing();
    }
    void Tap(const char* objectName) {
        auto* object = platform::engine::GameObject::Find(objectName);
        ASSERT_NE(object, nullptr) << objectName;
        ui.Tap(*object->Transform());
    }
    // One level answered with the right card: in view inside the frame, then moved across it.
    void AnswerRight(const std::string& card) {
        // The card has to be seen inside the frame first: half a second lets the tracker find it
        // and give it a plane, and only moving that plane across the edge starts the judgement.
        SetShot({Inside(card)});
        Run(0.5);
        ASSERT_EQ(PlanesUnder(card), 1) << "the tracker did not find " << card;
        SetShot({Across(card)});
        Step(2);
        EXPECT_EQ(EffectsUnder(card), 1) << "the effect plays at once";
        // Two frames and 1.5 s make about 1.57 s since the card crossed the edge, still under the
        // 2 s wait. The next second brings it to about 2.57 s, past the verdict.
        Run(1.5);
        EXPECT_FALSE(Shown("RightFeedback")) << "the verdict waits 2 s";
        Run(1.0);
        EXPECT_TRUE(Shown("RightFeedback"));
        EXPECT_TRUE(Presenter().Answered());
    }
};

TEST_F(QuizTrackerTest, RightCardsLeadThroughTheLevelsToTheFinishAndAgainStartsANewOrder) {
    // Two seeds that give the two quizzes in different orders.
    std::uint32_t second = 2;
    while (OrderFor(second, 2) == OrderFor(1, 2)) ++second;
    // Opening the scene takes the first seed and the Again button takes the second. Two quizzes
    // have just two orders, so the search above ends at the first seed that gives the other one,
    // and a replay that kept the old order would fail.
    seeds = {1, second};
    Open({Quiz(kApple), Quiz(kBall)});
    const std::vector<int> first = Presenter().Levels();
    ASSERT_EQ(first, OrderFor(1, 2));
    // The cards stand in the same sequence as the quizzes given to Open, so an index from Levels()
    // picks the right card for that level.
    const std::string cards[] = {kApple, kBall};

    AnswerRight(cards[first[0]]);
    EXPECT_TRUE(Shown("NextButton"));
    Tap("NextButton");
    Run(0.5);
    EXPECT_EQ(Presenter().CurrentLevel(), 1);
    EXPECT_FALSE(Shown("NextButton"));
    EXPECT_FALSE(Shown("RightFeedback"));
    EXPECT_FALSE(Presenter().Answered());

    // The first card leaves the picture before the second comes in, so the next level is played
    // with a single card in view.
    SetShot({});
    Run(0.5);
    AnswerRight(cards[first[1]]);
    EXPECT_FALSE(Shown("NextButton")) << "no next level after the last";
    // AnswerRight returns about 0.57 s after the verdict. Two more seconds make 2.57 s, short of
    // the 3 s finish wait; one further second makes 3.57 s, when the finish is up and the camera
    // has stopped.
    Run(2.0);
    EXPECT_FALSE(FinishUp()) << "the finish waits 3 s";
    EXPECT_TRUE(CameraOn());
    Run(1.0);
    EXPECT_TRUE(FinishUp());
    EXPECT_FALSE(CameraOn());

    Run(1.0);
    Tap("AgainButton");
    Run(1.0);
    EXPECT_FALSE(FinishUp());
    EXPECT_TRUE(CameraOn());
    EXPECT_EQ(Presenter().Levels(), OrderFor(second, 2)) << "a new order";
    EXPECT_EQ(Presenter().CurrentLevel(), 0);
    EXPECT_FALSE(Presenter().Answered());
}

// One sequence of shots and the state expected after its last phase. Nothing is checked between
// phases, so a case must end late enough for an unwanted verdict to have appeared.
struct CancelCase {
    const char* name;
    // Card shots in turn, each held for its time; the answer is the apple.
    std::vector<std::pair<std::function<std::vector<SyntheticTarget>(QuizFixture&)>, double>> phases;
    bool right;
    bool wrong;
    bool answered;
};

// GoogleTest finds this overload by the type of its argument and prints the case by name; without
// it a failing parameter would be shown as raw bytes.
void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class QuizCancelTest : public QuizTrackerTest, public ::testing::WithParamInterface<CancelCase> {};

using Shot = std::function<std::vector<SyntheticTarget>(QuizFixture&)>;
// Returns a function and not the sheets themselves, because the case table is built before a
// fixture exists and the sheet poses come from a fixture's member functions. The lambda keeps only
// the pointer, which stays valid as the names are static constants.
Shot In(const char* card) {
    return [card](QuizFixture& f) { return std::vector<SyntheticTarget>{f.Inside(card)}; };
}
Shot Out(const char* card) {
    return [card](QuizFixture& f) { return std::vector<SyntheticTarget>{f.Across(card)}; };
}
Shot None() {
    return [](QuizFixture&) { return std::vector<SyntheticTarget>{}; };
}
// The apple inside the frame, and then a second card across its top edge.
Shot AppleInAndOut(const char* card) {
    return [card](QuizFixture& f) {
        return std::vector<SyntheticTarget>{f.Inside(QuizFixture::kApple), f.AcrossTop(card)};
    };
}

TEST_P(QuizCancelTest, TheVerdictFollowsTheCardsInView) {
    const CancelCase& c = GetParam();
    // Two levels, so that a right answer leads to the next button rather than the finish.
    Open({Quiz(kApple), Quiz(kApple)});
    SetShot({});
    Step(2);
    // Phases follow each other without a reset, so the tracker carries its found cards from one
    // shot into the next, as with a real camera.
    for (const auto& [shot, seconds] : c.phases) {
        SetShot(shot(*this));
        Run(seconds);
    }
    EXPECT_EQ(Shown("RightFeedback"), c.right);
    EXPECT_EQ(Shown("WrongFeedback"), c.wrong);
    EXPECT_EQ(Shown("NextButton"), c.right);
    EXPECT_EQ(Presenter().Answered(), c.answered);
}

// The last phases are timed against the 2 s wait. In BackInsideWithinTheWait the apple is out for
// 1 s and back for 2 s, so a verdict that was not cancelled would show by the end.
// AnAnsweredLevelIsNotJudgedAgain ends with the ball out for 2.5 s and still expects the right
// feedback. Case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuizCancelTest,
    ::testing::Values(
        CancelCase{
            "WrongCard", {{In(QuizFixture::kBall), 0.5}, {Out(QuizFixture::kBall), 2.5}}, false, true, false},
        CancelCase{
            "BackInsideWithinTheWait",
            {{In(QuizFixture::kApple), 0.5}, {Out(QuizFixture::kApple), 1.0}, {In(QuizFixture::kApple), 2.0}},
            false,
            false,
            false},
        CancelCase{"LostWithinTheWait",
                   {{In(QuizFixture::kApple), 0.5}, {Out(QuizFixture::kApple), 1.0}, {None(), 2.0}},
                   false,
                   false,
                   false},
        CancelCase{"TwoCardsTheOneFoundLastCounts",
                   {{In(QuizFixture::kApple), 0.5}, {AppleInAndOut(QuizFixture::kBall), 3.5}},
                   false,
                   true,
                   false},
        CancelCase{"AnAnsweredLevelIsNotJudgedAgain",
                   {{In(QuizFixture::kApple), 0.5},
                    {Out(QuizFixture::kApple), 2.5},
                    {In(QuizFixture::kApple), 0.5},
                    {Out(QuizFixture::kApple), 2.5},
                    {None(), 0.5},
                    {In(QuizFixture::kBall), 0.5},
                    {Out(QuizFixture::kBall), 2.5}},
                   true,
                   false,
                   true}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quiztest
