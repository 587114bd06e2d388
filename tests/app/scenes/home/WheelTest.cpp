#include <gmock/gmock.h>

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "tests/app/scenes/home/HomeFixture.h"

namespace hometest {
namespace {

using testing::ElementsAre;

class WheelTest : public HomeTest {
  protected:
    static constexpr float kRadius = 250.0f;  // inside the sectors, outside the hub

    // Where the pointer is at `degrees` about the wheel's centre (counter-clockwise from +x).
    static glm::vec2 At(float degrees) {
        const glm::vec2 centre = platform::ui::testing::UiTester::ScreenCenterOf(Spin());
        const float r = degrees * 3.14159265f / 180.0f;
        return centre + kRadius * glm::vec2(std::cos(r), std::sin(r));
    }
    // Presses at `from`, then starts a drag by moving to `begin` (the drag's reference angle).
    void BeginDrag(float from, float begin) {
        ui.Press(At(from));
        MoveTo(begin);
    }
    // One pointer move, one frame: the turn that frame applied.
    float MoveTo(float degrees, platform::ui::testing::UiTester* tester = nullptr) {
        const float before = Spin().TotalTurn();
        platform::engine::Input::SimulateMouseMove(At(degrees));
        (tester ? *tester : ui).Frames(1);
        return Spin().TotalTurn() - before;
    }
    float Release(platform::ui::testing::UiTester* tester = nullptr) {
        const float before = Spin().TotalTurn();
        (tester ? *tester : ui).Release();
        return Spin().TotalTurn() - before;
    }
    float Frame(platform::ui::testing::UiTester& tester) {
        const float before = Spin().TotalTurn();
        tester.Frames(1);
        return Spin().TotalTurn() - before;
    }
    // Clockwise laps dragged in steps of 30 degrees, starting at the top.
    void DragLaps(int laps) {
        BeginDrag(90.0f, 90.0f - 6.0f);
        float angle = 84.0f;
        for (int i = 0; i < laps * 12; ++i) {
            angle -= 30.0f;
            MoveTo(angle);
        }
        Release();
    }
    // Stops any coasting by touching the wheel.
    void Stop() {
        ui.Press(At(0.0f));
        MoveTo(-6.0f);
        ui.Release();
        ui.Frames(1);
    }
};

TEST_F(WheelTest, TheWheelFollowsTheFingerTheShortWayAndNoFasterThanTheLimit) {
    OpenHome();
    BeginDrag(95.0f, 90.0f);
    EXPECT_NEAR(MoveTo(0.0f), 60.0f, 0.01f) << "a 90-degree move in one event turns 60";
    const float before = Spin().Transform()->LocalEulerAngles().z;
    EXPECT_NEAR(MoveTo(-20.0f), 20.0f, 0.01f);
    const float after = Spin().Transform()->LocalEulerAngles().z;
    EXPECT_NEAR(std::fmod(before - after + 360.0f, 360.0f), 20.0f, 0.01f) << "clockwise on screen";
    Release();
    Stop();

    BeginDrag(355.0f, 350.0f);
    EXPECT_NEAR(MoveTo(10.0f), -20.0f, 0.01f) << "350 to 10 is 20 back, not 340 on";
    Release();
}

TEST_F(WheelTest, AfterReleaseTheWheelCoastsAndSlows) {
    platform::ui::testing::UiTester fifty(1.0 / 50.0);
    OpenHome();
    fifty.Press(At(90.0f));
    MoveTo(84.0f, &fifty);
    EXPECT_NEAR(MoveTo(54.0f, &fifty), 30.0f, 0.01f);
    const float first = Release(&fifty);
    const float second = Frame(fifty);
    const float third = Frame(fifty);
    EXPECT_NEAR(first, 30.0f, 0.01f);
    EXPECT_NEAR(second, 27.0f, 0.01f);
    EXPECT_NEAR(third, 24.3f, 0.01f);
    fifty.Frames(200);
    EXPECT_LT(std::fabs(Spin().DeltaRotation()), 0.01f) << "it comes to rest";

    // Touching the coasting wheel stops it at once.
    MoveTo(60.0f, &fifty);
    fifty.Press(At(60.0f));
    EXPECT_EQ(Frame(fifty), 0.0f);
}

TEST_F(WheelTest, OnlyTurningThatHappensCountsLapsAndTwentyFiveFreezeTheWheelOncePerVisit) {
    OpenHome();
    // A still finger after a clockwise move adds nothing.
    BeginDrag(90.0f, 84.0f);
    MoveTo(54.0f);
    ui.Frames(12 * 25 + 10);
    EXPECT_EQ(Spin().CurrentLaps(), 25);
    Release();
    Stop();
    // Turning back does not undo counted turning, and is not counted either.
    BeginDrag(90.0f, 84.0f);
    for (float a = 84.0f; a < 84.0f + 720.0f; a += 30.0f) MoveTo(a + 30.0f);
    Release();
    Stop();
    EXPECT_EQ(Spin().CurrentLaps(), 25);

    DragLaps(24);
    EXPECT_TRUE(Spin().CanRotate());
    Stop();
    DragLaps(1);
    EXPECT_FALSE(Spin().CanRotate()) << "the 25th lap freezes it";
    Stop();
    BeginDrag(90.0f, 84.0f);
    EXPECT_EQ(MoveTo(54.0f), 0.0f) << "frozen: drags do nothing";
    Release();

    ui.Frames(static_cast<int>(22.0 * 60.0) - 20);
    EXPECT_FALSE(Spin().CanRotate());
    ui.Frames(30);
    EXPECT_TRUE(Spin().CanRotate()) << "22 seconds later";
    EXPECT_FALSE(Spin().CountsRotations());
    DragLaps(30);
    EXPECT_TRUE(Spin().CanRotate()) << "never again in this visit";

    OpenHome();  // a new visit starts over
    EXPECT_TRUE(Spin().CountsRotations());
    EXPECT_EQ(Spin().CurrentLaps(), 25);
}

TEST_F(WheelTest, EachButtonStopsTheMusicAndOpensItsSceneByName) {
    const struct {
        const char* scene;
        float angle;  // middle of its sector, clockwise from the top
    } buttons[] = {
        {"Show", 54.0f}, {"Story", -18.0f}, {"Record", -90.0f}, {"Game", -162.0f}, {"Cloud", 126.0f}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.scene);
        sceneRequests.clear();
        if (std::string(b.scene) == "Cloud") {
            OpenHome();
            ui.Tap(At(b.angle));
            EXPECT_TRUE(sceneRequests.empty()) << "the cloud needs a login in this visit";
            EXPECT_TRUE(MusicPlaying());
            LogInAutomatically();
        } else {
            OpenHome();
        }
        ui.Frames(2);
        EXPECT_TRUE(MusicPlaying());
        ui.Tap(At(b.angle));
        EXPECT_THAT(sceneRequests, ElementsAre(b.scene));
        EXPECT_FALSE(MusicPlaying());
        // The project's scene change runs its course (transition, loading) before the next visit.
        ASSERT_TRUE(
            Until([&] { return platform::engine::SceneManager::GetSceneByName(b.scene) != nullptr; }, 1200));
        ui.Frames(120);
    }
}

TEST_F(WheelTest, AButtonNamingNoSceneWarnsAndDoesNothing) {
    OpenHome();
    WheelButtons().showButton->GameObject()->SetName("WheelShow");
    WheelButtons().readButton->GameObject()->SetName("Wheel-Nowhere");
    ui.Tap(At(54.0f));
    ui.Tap(At(-18.0f));
    EXPECT_TRUE(sceneRequests.empty());
    EXPECT_TRUE(MusicPlaying());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "WheelShow"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "Nowhere"));
    EXPECT_EQ(Wheel::WheelView::SceneNameOf("1 - Record - left"), "Record");
    EXPECT_EQ(Wheel::WheelView::SceneNameOf("NoDash"), std::nullopt);
}

TEST_F(WheelTest, TheMusicEndsWithTheSceneHoweverItGoes) {
    OpenHome();
    EXPECT_EQ(MusicCopies(), 1);
    platform::engine::SceneManager::LoadScene("Locked");  // as a lock period starting at Home does
    ui.Frames(1);
    EXPECT_EQ(MusicCopies(), 0);
    OpenHome();
    EXPECT_EQ(MusicCopies(), 1) << "the next visit plays one copy";
}

}  // namespace
}  // namespace hometest
