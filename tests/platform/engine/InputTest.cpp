/*
 * Checks that simulated keys, clicks and touches reach the polled input state frame by frame.
 * Simulate calls only queue events. Running a frame applies as many as fit, and the getters then
 * answer for that frame until the next one runs. Tests therefore queue first, step one frame at a
 * time and sample the state after each step or from an update callback.
 */
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::FrameLoop;
using platform::engine::Input;
using platform::engine::KeyCode;
using platform::engine::Phase;
using platform::engine::TouchPhase;

class InputTest : public testsupport::FrameTest {};

TEST_F(InputTest, BackKeyIsDownForExactlyOneFrame) {
    Input::SimulateKeyDown(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "applied in the next frame's input phase";
    std::vector<bool> seenInUpdate;
    // Sampling inside the Update phase shows what game code would see, since the input phase has
    // already run by then.
    FrameLoop::Get().Add(Phase::Update, [&] { seenInUpdate.push_back(Input::GetKeyDown(KeyCode::Escape)); });
    Frames(3);
    EXPECT_EQ(seenInUpdate, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape)) << "still held";
    Input::SimulateKeyUp(KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, PressAndReleaseQueuedTogetherSpreadOverTwoFrames) {
    Input::SimulateKeyPress(KeyCode::Escape);
    Input::SimulateKeyPress(KeyCode::Return);
    // One frame's edge flags, in the same column order as the expected table.
    struct Seen {
        bool escDown, escUp, retDown, retUp;
    };
    std::vector<Seen> frames;
    // Frame 1 has escape down, frame 2 escape up and return down, frame 3 return up. The fourth
    // frame shows that the edges do not linger.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        frames.push_back({Input::GetKeyDown(KeyCode::Escape), Input::GetKeyUp(KeyCode::Escape),
                          Input::GetKeyDown(KeyCode::Return), Input::GetKeyUp(KeyCode::Return)});
    }
    // Events keep their order: escape's up waits a frame, and so does everything after it.
    const bool expected[4][4] = {{true, false, false, false},
                                 {false, true, true, false},
                                 {false, false, false, true},
                                 {false, false, false, false}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].escDown, expected[i][0]);
        EXPECT_EQ(frames[i].escUp, expected[i][1]);
        EXPECT_EQ(frames[i].retDown, expected[i][2]);
        EXPECT_EQ(frames[i].retUp, expected[i][3]);
    }
}

TEST_F(InputTest, ClickMovesThePointerThenPressesAndReleases) {
    // One call queues a move, a press and a release. The move and the press share the first frame,
    // so the press is seen at the new position, and the release waits for the second.
    Input::SimulateClick({120, 40});
    Frames(1);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(120, 40));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7)) << "unknown buttons are never pressed";
}

TEST_F(InputTest, TouchGoesThroughItsPhasesAndDrivesThePrimaryPointer) {
    // All three events are queued before a frame runs, yet each phase gets a frame of its own, so
    // code polling once a frame misses none.
    Input::SimulateTouchBegin(0, {10, 10});
    Input::SimulateTouchMove(0, {15, 12});
    Input::SimulateTouchEnd(0);
    struct Seen {
        int count;
        TouchPhase phase;
        glm::vec2 delta;
        bool mouseDown, mouseUp;
        glm::vec2 mouse;
    };
    std::vector<Seen> frames;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        // Read in the fourth frame too, when no touch is left, so asking for a missing index has
        // to be harmless. Only the count is checked for that frame.
        const auto touch = Input::GetTouch(0);
        frames.push_back({Input::TouchCount(), touch.phase, touch.deltaPosition, Input::GetMouseButtonDown(0),
                          Input::GetMouseButtonUp(0), Input::MousePosition()});
    }
    EXPECT_EQ(frames[0].count, 1);
    EXPECT_EQ(frames[0].phase, TouchPhase::Began);
    EXPECT_TRUE(frames[0].mouseDown);
    EXPECT_EQ(frames[0].mouse, glm::vec2(10, 10));
    EXPECT_EQ(frames[1].phase, TouchPhase::Moved);
    // The delta is the step since the previous frame: (15, 12) - (10, 10) = (5, 2).
    EXPECT_EQ(frames[1].delta, glm::vec2(5, 2));
    EXPECT_EQ(frames[1].mouse, glm::vec2(15, 12));
    EXPECT_FALSE(frames[1].mouseDown);
    EXPECT_EQ(frames[2].phase, TouchPhase::Ended);
    EXPECT_TRUE(frames[2].mouseUp);
    EXPECT_EQ(frames[3].count, 0) << "an ended touch is gone the frame after";

    Input::SimulateTouchBegin(3, {1, 1});
    // The first frame reports Began. The second has no event for the finger, which makes it
    // Stationary.
    Frames(2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Touches are indexed from 0 in the current list, whatever finger id they carry.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
}

}  // namespace
