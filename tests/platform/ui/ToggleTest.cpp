/*
 * Checks what a toggle tells its listeners when code changes it and when a user taps it, alone and
 * inside a group. The fixture builds toggles under one canvas, and a recorder subscribes to a
 * toggle's value stream and its two click streams. A test then compares what was recorded with the
 * state the toggle ends in. The recorder has to be attached before the changes it should see,
 * because the expected lists hold no entry for the state at subscription.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

// The subscriptions capture this object's address, so a Recorder must stay where it is after
// Follow and outlive any further emission from the toggle.
struct Recorder {
    std::vector<bool> values;
    int clickedOn = 0;
    int clickedOff = 0;
    void Follow(ui::Toggle& toggle) {
        toggle.OnValueChangedAsObservable().Subscribe([this](const bool& v) { values.push_back(v); });
        toggle.OnClickedOn().Subscribe([this] { ++clickedOn; });
        toggle.OnClickedOff().Subscribe([this] { ++clickedOff; });
    }
};

class ToggleTest : public UiTest {
  protected:
    ui::Toggle* MakeToggle(const char* name, glm::vec2 center) {
        ui::Image* image = Make(name, canvas->Transform(), center, {100, 100});
        return image->GameObject()->AddComponent<ui::Toggle>();
    }
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
    }
    ui::Canvas* canvas = nullptr;
};

TEST_F(ToggleTest, CodeSetStatesEmitNoClicksButReportTheChange) {
    ui::Toggle* toggle = MakeToggle("Toggle", {500, 1000});
    Recorder r;
    r.Follow(*toggle);
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);  // no change, nothing told
    toggle->SetIsOn(false);
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(r.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.clickedOn + r.clickedOff, 0);
}

TEST_F(ToggleTest, UserTapsFlipAndReportTheStateTheyLeave) {
    ui::Toggle* toggle = MakeToggle("Toggle", {500, 1000});
    ui::Image* check = Make("Checkmark", toggle->Transform(), {500, 1000}, {50, 50});
    toggle->SetCheckGraphic(check);
    Recorder r;
    r.Follow(*toggle);
    Frames(1);
    EXPECT_FALSE(check->Enabled());

    user.Tap(*toggle);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(check->Enabled());
    user.Tap(*toggle);
    EXPECT_EQ(r.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.clickedOn, 1);
    EXPECT_EQ(r.clickedOff, 1);

    toggle->SetInteractable(false);
    user.Tap(*toggle);
    // Still off from the second tap: a tap on a non-interactable toggle changes nothing and counts
    // no click.
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(r.clickedOn, 1);
}

TEST_F(ToggleTest, AGroupKeepsOneOnUnlessItMaySwitchOff) {
    auto* group = canvas->GameObject()->AddComponent<ui::ToggleGroup>();
    ui::Toggle* a = MakeToggle("A", {300, 1000});
    ui::Toggle* b = MakeToggle("B", {700, 1000});
    a->SetGroup(group);
    b->SetGroup(group);
    Recorder ra, rb;
    ra.Follow(*a);
    rb.Follow(*b);
    // Turned on from code before any tap, so a's later values are true here and false when b takes
    // over, with no click in either case.
    a->SetIsOn(true);
    Frames(1);

    user.Tap(*b);  // b goes on, the group switches a off
    EXPECT_FALSE(a->IsOn());
    EXPECT_TRUE(b->IsOn());
    EXPECT_EQ(ra.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(ra.clickedOn + ra.clickedOff, 0);

    user.Tap(*b);  // the last one on stays on, and the tap reports it on
    EXPECT_TRUE(b->IsOn());
    // Two taps gave two on-clicks: the one that turned b on, and the one the group refused to let
    // switch it off.
    EXPECT_EQ(rb.clickedOn, 2);
    EXPECT_EQ(rb.clickedOff, 0);
    b->SetIsOn(false);  // code cannot empty the group either
    EXPECT_TRUE(b->IsOn());

    a->SetIsOn(true);  // the pair works from code: turning one on turns the other off
    EXPECT_FALSE(b->IsOn());

    group->SetAllowSwitchOff(true);
    // a is on from the code change above, so with switching off allowed this tap leaves the group
    // with none on.
    user.Tap(*a);
    EXPECT_FALSE(a->IsOn());
    EXPECT_EQ(ra.clickedOff, 1);
    EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
}  // namespace uitest
