// The quiz with the targets' found and lost told by the test, and its views frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "app/helpers/RandomOrder.h"
#include "app/scenes/game/CheckImageTargetBounds.h"
#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/UIView.h"
#include "tests/app/scenes/game/QuizFixture.h"

namespace quiztest {
namespace {

using platform::engine::SceneManager;

// Each test opens the scene with `camera` false, so a target changes only when Find or Lose says
// so and the timing depends just on the frames run. A card found across the frame edge starts the
// 2 s verdict wait, and the checks are placed just before or after such a wait ends.
class QuizScriptedTest : public QuizFixture {
  protected:
    // The ASSERT leaves only this helper: when the object is missing the failure is recorded,
    // nothing is tapped, and the calling test goes on.
    void Tap(const char* objectName) {
        auto* object = platform::engine::GameObject::Find(objectName);
        ASSERT_NE(object, nullptr) << objectName;
        ui.Tap(*object->Transform());
    }
    // The limit is simulated time, not wall time: 20 s at 1/30 s a step is about 600 frames. The
    // condition is tested before each step, so one that already holds costs no frame, and once
    // more after the last step.
    bool RunUntil(const std::function<bool()>& done, double limit = 20.0) {
        for (double t = 0; t < limit; t += kStep) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Leaves through the exit button and waits until Home has loaded.
    void ExitToHome() {
        Tap("ExitButton");
        ASSERT_TRUE(RunUntil([] { return SceneManager::GetSceneByName("Home") != nullptr; }));
        EXPECT_EQ(SceneManager::GetSceneByName("Game"), nullptr);
        ASSERT_FALSE(sceneChanges.empty());
        EXPECT_EQ(sceneChanges.back(), "Home");
    }
};

// The card is left 0.5 s into its 2 s wait, so about 1.5 s of the verdict is still pending when
// Home loads. The 4 s run outlasts it, and a routine that survived its scene would show up in the
// camera state or the error log.
TEST_F(QuizScriptedTest, LeavingDuringTheVerdictWaitActsOnNothingInTheNextScene) {
    Open({Quiz(kApple), Quiz(kBall)}, false);
    Find(kApple, false);
    Run(0.5);
    ExitToHome();
    Run(4.0);
    EXPECT_TRUE(CameraOn()) << "the next scene's camera is left alone";
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, "Routine"));
}

TEST_F(QuizScriptedTest, LeavingDuringTheFinishWaitLeavesTheNextScenesCameraRunning) {
    Open({Quiz(kApple)}, false);
    Find(kApple, false);
    // 2.3 s is past the 2 s verdict but well short of the finish, which comes 3 s after it, at
    // about 5 s. Leaving here therefore catches the finish while it is pending, and the 4 s run in
    // Home goes beyond the moment it was due.
    Run(2.3);
    ASSERT_TRUE(Shown("RightFeedback")) << "a single quiz finishes with its first right answer";
    ExitToHome();
    Run(4.0);
    EXPECT_TRUE(CameraOn()) << "the finish of the closed quiz must not stop this camera";
}

TEST_F(QuizScriptedTest, ALaterJudgementReplacesAPendingOne) {
    // Both quizzes have the same answer, so the shuffled order cannot change which card is right
    // for the first level.
    Open({Quiz(kApple), Quiz(kApple)}, false);
    Find(kBall, false);  // judged wrong in 2 s
    Run(1.0);
    Find(kApple, false);  // found last and judged right 2 s after it
    // The ball, found at 0 s, would be judged at 2.0 s and the apple, found at 1.0 s, at 3.0 s.
    // The check at 2.3 s falls between the two, and the one at 3.3 s follows the apple's verdict.
    Run(1.3);
    EXPECT_FALSE(Shown("WrongFeedback")) << "no stale verdict for the ball";
    Run(1.0);
    EXPECT_TRUE(Shown("RightFeedback"));
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_TRUE(Presenter().Answered());
}

TEST_F(QuizScriptedTest, AfterNextACardStillInViewCountsAsNoAnswer) {
    Open({Quiz(kApple), Quiz(kApple)}, false);
    Find(kApple, false);
    Run(2.3);
    Tap("NextButton");
    Run(0.3);
    // Going to the next level clears the answer although the apple was never lost. Its target
    // stays found, so moving its plane later does not make it the answer again.
    EXPECT_EQ(Presenter().UserAnswer(), "");
    // The apple's plane comes back inside and leaves again: judged against no card found.
    Find(kApple, true);
    Run(0.2);
    auto* plane = TargetObject(kApple)->GetComponentInChildren<CheckImageTargetBounds>(true);
    ASSERT_NE(plane, nullptr);
    // The plane's state reads 1 while it lies inside the frame and -1 once it crosses the edge;
    // the change from 1 to -1 is what starts a judgement here. The 0.2 s runs give the plane
    // frames to notice the new pose.
    EXPECT_EQ(plane->state, 1);
    Find(kApple, false);
    Run(0.2);
    EXPECT_EQ(plane->state, -1);
    Run(2.1);
    EXPECT_TRUE(Shown("WrongFeedback"));
}

TEST_F(QuizScriptedTest, TargetsThatAreNoCardOrFoundAgainMakeNoSecondPlane) {
    Open({Quiz(kApple)}, false);
    Find(kMarker, false);
    Run(0.2);
    EXPECT_EQ(PlanesUnder(kMarker), 0) << "a target without \"card\" in its name is not a card";
    EXPECT_EQ(Presenter().UserAnswer(), "");

    Find(kBall, true);
    auto* ball = TargetObject(kBall)->GetComponent<platform::ar::ImageTargetBehaviour>();
    // The ball already counts as found, so these two changes only move it between tracked states.
    // Neither may add a second plane or disturb the answer.
    ball->ChangeStatus(platform::ar::TrackingStatus::Tracked);
    ball->ChangeStatus(platform::ar::TrackingStatus::ExtendedTracked);
    Run(0.2);
    EXPECT_EQ(PlanesUnder(kBall), 1);
    EXPECT_EQ(Presenter().UserAnswer(), kBall);

    Lose(kBall);
    Step(2);
    EXPECT_EQ(PlanesUnder(kBall), 0) << "a lost card takes its plane with it";
    EXPECT_EQ(Presenter().UserAnswer(), "");
}

TEST_F(QuizScriptedTest, AnEmptyQuizListIsAnErrorAndNoGame) {
    Open({}, false);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "the quiz list is empty"));
    EXPECT_TRUE(Presenter().Levels().empty());
    Find(kApple, false);
    // 2.5 s is longer than the 2 s verdict wait, so a judgement started by the apple would have
    // shown one of the feedbacks by now.
    Run(2.5);
    EXPECT_EQ(PlanesUnder(kApple), 0);
    EXPECT_FALSE(Shown("RightFeedback"));
    EXPECT_FALSE(Shown("WrongFeedback"));
}

TEST_F(QuizScriptedTest, MissingClipsLeaveTheFeedbackSilentWithOneLineEach) {
    Open({Quiz(kApple), Quiz(kBall)}, false);
    for (const char* clip : {"game-right", "game-wrong", "game-finish"}) {
        EXPECT_EQ(log.Count(std::string("Sounds/") + clip + ".wav"), 1u) << clip;
    }
    // The car answers neither quiz, so the verdict is wrong whichever level the seed puts first.
    Find(kCar, false);
    Run(2.5);
    EXPECT_TRUE(Shown("WrongFeedback"));
    auto* audio = View().GameObject()->GetComponent<platform::media::AudioSource>();
    EXPECT_TRUE(audio->OneShots().empty());
}

TEST_F(QuizScriptedTest, TheQuestionsSoundAndPictureShowOnlyWhenTheLevelHasThem) {
    auto quiz = Quiz(kApple);
    quiz.Sound = platform::media::AudioClip::Create("question", 4410, 1, 44100, false);
    auto texture = std::make_shared<platform::engine::Texture2D>(4, 4);
    quiz.Image = platform::engine::Sprite::Create(texture, {0, 0, 4, 4});
    // A seed that plays the level with sound and picture first.
    std::uint32_t seed = 1;
    // The generator is run here just as the game runs it, until a seed puts index 0 first. Index 0
    // is the quiz with sound and picture because it is first in the list given to Open. The seed
    // must be in `seeds` before Open, which draws the order.
    for (;; ++seed) {
        zorp::Project::Helper::RandomOrder::Generator generator(seed);
        if (zorp::Project::Helper::RandomOrder::Indices(2, generator)[0] == 0) break;
    }
    seeds = {seed};
    Open({quiz, Quiz(kBall)}, false);
    Run(0.6);
    EXPECT_TRUE(Shown("QuestionText"));
    EXPECT_TRUE(Shown("SoundButton"));
    EXPECT_TRUE(Shown("QuestionImage"));
    Tap("SoundButton");
    Step(2);
    // A one-shot plays on an object of its own, found by a fixed name, so the clip is checked
    // there and not on the button or the view.
    auto* played = platform::engine::GameObject::Find(platform::media::AudioSource::OneShotObjectName);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetComponent<platform::media::AudioSource>()->Clip(), quiz.Sound);

    Find(kApple, false);
    Run(2.3);
    Tap("NextButton");
    Run(0.6);
    EXPECT_TRUE(Shown("QuestionText"));
    EXPECT_FALSE(Shown("SoundButton"));
    EXPECT_FALSE(Shown("QuestionImage"));
    // Hiding the picture is not enough: the sprite of the level before must be dropped too, so
    // that it cannot reappear with a later level.
    EXPECT_EQ(
        platform::engine::GameObject::Find("QuestionImage")->GetComponent<platform::ui::Image>()->GetSprite(),
        nullptr);
}

}  // namespace
}  // namespace quiztest
