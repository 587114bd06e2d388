/*
 * Checks a stepper that is built by hand on a canvas, without the scene it belongs to. Simulated
 * presses go to its two buttons, and a subscription collects each announced value in a list that
 * the tests compare with the number and the label. The tests empty that list before the action
 * they measure, since the start and earlier steps announce values too.
 */
#include <gmock/gmock.h>

#include <vector>

#include "app/scenes/home/lock/Stepper.h"
#include "platform/engine/BuildScope.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace hometest {
namespace {

using zorp::Scene::Home::Lock::Stepper;
using namespace platform::ui;

// One stepper on its own canvas, driven at 30 frames a second.
class StepperTest : public testsupport::FrameTest {
  protected:
    // At this step 15 frames make exactly the half second after which a held button repeats, so
    // the tests can count frames instead of measuring time.
    static constexpr double kStep = 1.0 / 30.0;

    void SetUp() override {
        FrameTest::SetUp();
        {
            platform::engine::BuildScope scope;
            auto* canvas = RectTransform::Create("Canvas");
            canvas->GameObject()->AddComponent<Canvas>();
            auto* rect = RectTransform::Create("Stepper", canvas);
            rect->Stretch();
            stepper = rect->GameObject()->AddComponent<Stepper>();
            stepper->decrementButton = MakeButton("Down", rect, {-300.0f, 0.0f});
            stepper->incrementButton = MakeButton("Up", rect, {300.0f, 0.0f});
            auto* label = RectTransform::Create("Value", rect);
            stepper->displayText = label->GameObject()->AddComponent<Text>();
        }
        // Subscribed before the first frame, because the announcement made in Start would
        // otherwise be missed.
        stepper->onValueChanged.Subscribe([this](const int& v) { announced.push_back(v); });
        ui.Frames(1);  // Start: the initial value is announced
    }
    static Button* MakeButton(const char* name, RectTransform* parent, glm::vec2 at) {
        auto* rect = RectTransform::Create(name, parent);
        // The two buttons are 200 wide and centred 600 apart, so a press on one cannot land on the
        // other.
        rect->Place({0.5f, 0.5f}, {200.0f, 200.0f}, at);
        rect->GameObject()->AddComponent<Image>();
        return rect->GameObject()->AddComponent<Button>();
    }

    Stepper* stepper = nullptr;
    std::vector<int> announced;
    platform::ui::testing::UiTester ui{kStep};
};

TEST_F(StepperTest, ATapStepsOnceOnRelease) {
    EXPECT_THAT(announced, ::testing::ElementsAre(30));
    EXPECT_EQ(stepper->displayText->GetText(), "30");
    announced.clear();
    ui.Press(*stepper->incrementButton);
    EXPECT_TRUE(announced.empty()) << "nothing on the press";
    ui.Release();
    EXPECT_THAT(announced, ::testing::ElementsAre(31));
    EXPECT_EQ(stepper->displayText->GetText(), "31");
}

TEST_F(StepperTest, HoldingRepeatsAfterHalfASecondOncePerFrameThenTheClickAddsOne) {
    // Starting at 10 leaves room for all steps: 30 repeats and one click end at 41, below the
    // upper end of 60.
    stepper->SetValue(10);
    announced.clear();
    ui.Press(*stepper->incrementButton);  // one frame
    ui.Frames(14);                        // 15 frames = 0.5 s held
    const std::size_t beforeRepeat = announced.size();
    ui.Frames(30);  // one more second
    ui.Release();
    EXPECT_EQ(beforeRepeat, 0u) << "nothing during the first half second";
    // Each of the 30 frames from the half second on steps once, and the release's click once more.
    EXPECT_EQ(announced.size(), 31u);
    EXPECT_EQ(stepper->Value, 41);
    for (std::size_t i = 1; i < announced.size(); ++i) EXPECT_EQ(announced[i], announced[i - 1] + 1);

    // A press released within the half second never repeats.
    announced.clear();
    // The press and ten more frames make 11 frames, about 0.37 s, so only the click on release
    // counts.
    ui.Press(*stepper->decrementButton);
    ui.Frames(10);
    ui.Release();
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(StepperTest, TheEndsHoldAndButtonsFollowThem) {
    const struct {
        int written;
        int value;
        bool down;
        bool up;
    } cases[] = {{0, 1, false, true}, {90, 60, true, false}, {-5, 1, false, true}, {59, 59, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        announced.clear();
        // A direct write neither limits nor announces the number. The step of 0 that follows does
        // both and updates the buttons: 90 becomes 60 and the increment button is disabled.
        stepper->Value = c.written;
        EXPECT_TRUE(announced.empty()) << "writing the value announces nothing";
        stepper->DoStep(0);
        EXPECT_EQ(stepper->Value, c.value);
        EXPECT_THAT(announced, ::testing::ElementsAre(c.value));
        EXPECT_EQ(stepper->decrementButton->Interactable(), c.down);
        EXPECT_EQ(stepper->incrementButton->Interactable(), c.up);
    }
    // At 60 the held increment re-announces 60 on every tick without moving.
    stepper->SetValue(60);
    announced.clear();
    ui.Press(*stepper->incrementButton);
    ui.Frames(30);
    ui.Release();
    // The loop below would pass on an empty list, so this makes sure that the held button did
    // announce something.
    EXPECT_FALSE(announced.empty());
    for (int v : announced) EXPECT_EQ(v, 60);
}

}  // namespace
}  // namespace hometest
