/*
 * Tests the check that decides whether a tracked card's four corner markers lie inside the frame
 * on the screen. The parameterised part fills in the corner fields by hand and asks BeyondOut
 * alone. The scene part builds a camera, a canvas frame and a target, lets frames run and collects
 * the in and out events in order. Place links the two spaces by turning wanted screen points into
 * world positions, which the check has to bring back to the screen. The last test runs the check
 * with no frame to compare against.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "app/scenes/game/CheckImageTargetBounds.h"
#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::GameObject;

// Comparisons with NaN are false, so a marker without a valid position must come out as not
// inside. A test for being outside, such as x < left, would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The frame spans x 40..140 and y 110..210 on a 180 x 320 screen.
struct Corners {
    // The order of the members matters: the brace lists below, markers_ and the array in Place all
    // follow it. y grows upwards, so the top edge has the larger y.
    glm::vec2 topLeft, bottomLeft, topRight, bottomRight;
};
const Corners kFrame{{40, 210}, {40, 110}, {140, 210}, {140, 110}};

struct BeyondCase {
    const char* name;
    Corners markers;
    // The expected result of BeyondOut, which returns true when the markers are inside, whatever
    // its name suggests.
    bool inside;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const BeyondCase& c, std::ostream* os) {
    *os << c.name;
}

class BeyondOutTest : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(BeyondOutTest, AllFourMarkersMustLieStrictlyInside) {
    const BeyondCase& c = GetParam();
    CheckImageTargetBounds check;
    check.TopLeft_UI = kFrame.topLeft;
    check.BottomLeft_UI = kFrame.bottomLeft;
    check.TopRight_UI = kFrame.topRight;
    check.BottomRight_UI = kFrame.bottomRight;
    check.TopLeft_W_Sc = c.markers.topLeft;
    check.BottomLeft_W_Sc = c.markers.bottomLeft;
    check.TopRight_W_Sc = c.markers.topRight;
    check.BottomRight_W_Sc = c.markers.bottomRight;
    EXPECT_EQ(check.BeyondOut(), c.inside);
}

// Each edge case puts a single marker exactly on an edge, for instance x 40 on the left one, and
// that alone must give false. In HalfTurnInside the top left marker sits at 130, 120: right of 40
// and below 210, so its own two edges are satisfied.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondOutTest,
    ::testing::Values(BeyondCase{"Inside", {{50, 200}, {50, 120}, {130, 200}, {130, 120}}, true},
                      BeyondCase{"OutsideToTheLeft", {{10, 200}, {10, 120}, {30, 200}, {30, 120}}, false},
                      BeyondCase{"AcrossTheTop", {{50, 250}, {50, 150}, {130, 250}, {130, 150}}, false},
                      BeyondCase{"OnTheLeftEdge", {{40, 200}, {50, 120}, {130, 200}, {130, 120}}, false},
                      BeyondCase{"OnTheTopEdge", {{50, 210}, {50, 120}, {130, 200}, {130, 120}}, false},
                      BeyondCase{"OnTheRightEdge", {{50, 200}, {50, 120}, {130, 200}, {140, 120}}, false},
                      BeyondCase{"OnTheBottomEdge", {{50, 200}, {50, 110}, {130, 200}, {130, 120}}, false},
                      BeyondCase{"NaNCorner", {{50, 200}, {kNaN, 120}, {130, 200}, {130, 120}}, false},
                      BeyondCase{"AllNaN", {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}, false},
                      // A half turn swaps the markers; each is still held only to its own corner's edges.
                      BeyondCase{"HalfTurnInside", {{130, 120}, {130, 200}, {50, 120}, {50, 200}}, true}),
    [](const ::testing::TestParamInfo<BeyondCase>& param) { return std::string(param.param.name); });

// The check on a plane under a target, seen by a main camera, against a frame on an overlay canvas.
class CheckImageTargetBoundsTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The expected corners are screen pixels, so the size is fixed before the canvas is made.
        platform::engine::Screen::SetSize(180, 320);
        auto* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera_ = cameraObject->AddComponent<platform::engine::Camera>();

        auto* canvasRect = platform::ui::RectTransform::Create("Canvas");
        canvasRect->GameObject()->AddComponent<platform::ui::Canvas>();
        // The name matters: without an object called Frame the check logs an error, as the last
        // test shows.
        auto* frame = platform::ui::RectTransform::Create("Frame", canvasRect);
        // With anchors and pivot at the lower left, the anchored position is the frame's lower
        // left corner. Position 40, 110 and size 100, 100 give x 40..140 and y 110..210, the same
        // as kFrame.
        frame->SetAnchors({0, 0}, {0, 0});
        frame->SetPivot({0, 0});
        frame->SetSizeDelta({100, 100});
        frame->SetAnchoredPosition({40, 110});

        auto* targetObject = GameObject::Create("Target");
        target_ = targetObject->AddComponent<platform::ar::ImageTargetBehaviour>();
        target_->Setup("Cards", "card01-apple", {0.6f, 0.9f});
        auto* plane = GameObject::Create("Plane", targetObject->Transform());
        for (auto& marker : markers_) marker = GameObject::Create("Marker", plane->Transform())->Transform();
        check_ = plane->AddComponent<CheckImageTargetBounds>();
        // The indices follow the order of Corners; a swapped pair would hold a marker to the wrong
        // edges.
        check_->TopLeft_PI = markers_[0];
        check_->BottomLeft_PI = markers_[1];
        check_->TopRight_PI = markers_[2];
        check_->BottomRight_PI = markers_[3];
        // Subscribed before a frame has run, so the very first report is caught too.
        check_->OnReturnInBounds()
            .Subscribe([this](const TrackedTarget& t) {
                events_.push_back("in");
                EXPECT_EQ(t.Name(), "card01-apple");
            })
            .AddTo(subscriptions_);
        check_->OnOutOfBounds()
            .Subscribe([this](const TrackedTarget& t) {
                events_.push_back("out");
                EXPECT_EQ(t.Name(), "card01-apple");
            })
            .AddTo(subscriptions_);
    }

    // Puts the markers where the camera sees them at these screen points (or behind the camera).
    void Place(const Corners& c, bool behind = false) {
        const glm::vec2 points[] = {c.topLeft, c.bottomLeft, c.topRight, c.bottomRight};
        for (int i = 0; i < 4; ++i) {
            // The third value is the depth in front of the camera. The camera stays at its default
            // place, so changing the sign of z below moves the point behind it.
            glm::vec3 world = camera_->ScreenToWorldPoint({points[i].x, points[i].y, 5.0f});
            if (behind) world.z = -world.z;
            markers_[i]->SetPosition(world);
        }
    }

    platform::engine::Camera* camera_ = nullptr;
    platform::ar::ImageTargetBehaviour* target_ = nullptr;
    std::array<platform::engine::Transform*, 4> markers_{};
    CheckImageTargetBounds* check_ = nullptr;
    std::vector<std::string> events_;
    platform::rx::CompositeDisposable subscriptions_;
};

// Clears each edge of the frame by 15 pixels.
const Corners kInside{{55, 195}, {55, 125}, {125, 195}, {125, 125}};
// Straddles the top edge: the upper markers at 260 are above 210, while the lower ones at 160 are
// still within the frame.
const Corners kOutside{{55, 260}, {55, 160}, {125, 260}, {125, 160}};

TEST_F(CheckImageTargetBoundsTest, TheFirstCheckReportsOnceAndThenEachFlipOnce) {
    Place(kInside);
    Frames(1);
    EXPECT_EQ(check_->TopLeft_UI, glm::vec2(40, 210)) << "the frame's corners in screen pixels";
    EXPECT_EQ(check_->BottomRight_UI, glm::vec2(140, 110));
    EXPECT_EQ(events_, (std::vector<std::string>{"in"}));
    // Nothing moves in these frames, so an event repeated per frame would show up as an extra
    // entry in the final list.
    Frames(3);
    Place(kOutside);
    Frames(3);
    Place(kInside);
    Frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"in", "out", "in"}));
}

TEST_F(CheckImageTargetBoundsTest, ACardFirstSeenAcrossTheFrameIsReportedOutAtOnce) {
    Place(kOutside);
    Frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"out"}));
    EXPECT_EQ(check_->state, -1);
}

TEST_F(CheckImageTargetBoundsTest, MarkersBehindTheCameraAreNeverInside) {
    // Depth has to be checked separately. A plain perspective divide mirrors a point behind the
    // camera through the screen centre 90, 160, so 55, 195 would land on 125, 125, which is inside
    // the frame.
    Place(kInside, true);
    Frames(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"out"}));
}

TEST(CheckImageTargetBoundsStartTest, WithoutAFrameItLogsAnErrorAndStaysQuiet) {
    // This test has no fixture, so it resets the shared frame loop itself, here and at the end.
    platform::engine::FrameLoop::Get().Reset();
    platform::engine::Log::Capture log;
    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<platform::engine::Camera>();
    auto* check = GameObject::Create("Plane")->AddComponent<CheckImageTargetBounds>();
    int events = 0;
    auto s1 = check->OnOutOfBounds().Subscribe([&](const TrackedTarget&) { ++events; });
    auto s2 = check->OnReturnInBounds().Subscribe([&](const TrackedTarget&) { ++events; });
    // Several frames, so that the check both starts and gets the chance to run before silence is
    // expected.
    platform::engine::FrameLoop::Get().Run(3, 1.0 / 60);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "\"Frame\""));
    platform::engine::FrameLoop::Get().Reset();
}

}  // namespace
