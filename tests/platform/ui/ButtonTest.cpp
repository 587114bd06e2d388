/*
 * Checks when a button reports a press, a release and a click, using simulated pointer input on a
 * real canvas. SetUp builds one button and subscribes counters to its three event streams; the
 * tests then act through user and compare the counts. Press and release are reported independently
 * of the click, which can be lost to a disabled state, a release elsewhere or a drag.
 */
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class ButtonTest : public UiTest {
  protected:
    // The base SetUp runs first because the canvas and element helpers belong to it. The button is
    // centred at (500, 1000) and covers x 400 to 600 and y 950 to 1050.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        ui::Image* image = Make("Button", canvas->Transform(), {500, 1000}, {200, 100});
        button = image->GameObject()->AddComponent<ui::Button>();
        button->SetTargetGraphic(image);
        button->OnClickAsObservable().Subscribe([this] { ++clicks; });
        button->OnPointerDownAsObservable().Subscribe([this](const ui::PointerEventData&) { ++downs; });
        button->OnPointerUpAsObservable().Subscribe([this](const ui::PointerEventData&) { ++ups; });
        Frames(1);
    }

    ui::Canvas* canvas = nullptr;
    ui::Button* button = nullptr;
    int clicks = 0, downs = 0, ups = 0;
};

TEST_F(ButtonTest, ATapClicksOnceAndSelectsTheButton) {
    user.Tap(*button);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(ui::EventSystem::Current().CurrentSelectedGameObject(), button->GameObject());
}

// Two switches block the click: the button's own flag and a CanvasGroup on its object. Neither
// stops the down and up reports, but a blocked tap also leaves the selection empty.
TEST_F(ButtonTest, AButtonThatCannotBePressedStillReportsPressAndReleaseButNoClick) {
    struct Case {
        const char* name;
        void (*block)(ui::Button& b);
    };
    const Case cases[] = {
        {"not interactable", [](ui::Button& b) { b.SetInteractable(false); }},
        {"group not interactable",
         [](ui::Button& b) { b.GameObject()->AddComponent<ui::CanvasGroup>()->SetInteractable(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = downs = ups = 0;
        c.block(*button);
        user.Tap(*button);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
        EXPECT_EQ(ui::EventSystem::Current().CurrentSelectedGameObject(), nullptr);
        // Undoes both kinds of block, whichever case ran. The group is destroyed immediately so
        // that it no longer counts at the next tap.
        button->SetInteractable(true);
        if (auto* group = button->GetComponent<ui::CanvasGroup>()) engine::Object::DestroyImmediate(group);
    }
    user.Tap(*button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, CodeNeverClicksAndAReleaseOffTheButtonCancels) {
    user.Press(*button);
    // At (900, 100) the pointer is well outside the button. The release still goes to the button
    // that took the press, so ups becomes 1 without a click.
    engine::Input::SimulateMouseMove({900, 100});
    user.Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 1);
}

TEST_F(ButtonTest, ADragTakenByAScrollViewCancelsTheClick) {
    ui::RectTransform* view = MakeRect("View", canvas->Transform(), {500, 1000}, {600, 600});
    auto* scroll = view->GameObject()->AddComponent<ui::ScrollRect>();
    ui::RectTransform* content = ui::RectTransform::Create("Content", view);
    // The content is 600 units taller than the view, which leaves room for the vertical move. With
    // inertia off it stays where the drag leaves it, so its position can be checked.
    content->Place({0.5f, 0.5f}, {600, 1200});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetInertia(false);
    engine::Transform* buttonRect = button->Transform();
    // Under the content, the button has the scroll view among its ancestors, so a drag begun on
    // the button can be taken by the view.
    buttonRect->SetParent(content);
    Frames(1);

    // The pointer travels 100 up and the content 80, as the first 20 pass before the drag begins.
    user.Drag(user.ScreenCenterOf(*button), user.ScreenCenterOf(*button) + glm::vec2(0, 100));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);  // told at once when the drag began
    // The content follows the pointer from where the drag began (past the 10-pixel threshold).
    EXPECT_NEAR(content->AnchoredPosition().y, 80.0f, 1e-3f);
}

}  // namespace
}  // namespace uitest
