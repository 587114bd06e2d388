/*
 * Checks how a view shows and hides: at once or animated, by moving or fading, and with events at
 * the start and end of each change. The fixture places one view in the middle of the screen and
 * logs its four events in order. Tests then start a change, step the frame loop through the
 * animation's duration, and compare position, opacity, pointer hits and the log. Time passes only
 * when a test steps frames, so the checks at half-way and end points are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIView.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class UIViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        ui::Image* image = Make("View", canvas->Transform(), {500, 1000}, {400, 400});
        view = image->GameObject()->AddComponent<ui::UIView>();
        view->ShowBehavior().OnStart().Subscribe([this] { events.push_back("show start"); });
        view->ShowBehavior().OnFinished().Subscribe([this] { events.push_back("show finished"); });
        view->HideBehavior().OnStart().Subscribe([this] { events.push_back("hide start"); });
        view->HideBehavior().OnFinished().Subscribe([this] { events.push_back("hide finished"); });
        // This first frame adds nothing to the log, so a test's expected events begin with its own
        // first change.
        Frames(1);
    }

    // The cast is valid because Make gives every element it creates a RectTransform.
    ui::RectTransform* Rect() const { return static_cast<ui::RectTransform*>(view->Transform()); }

    ui::Canvas* canvas = nullptr;
    ui::UIView* view = nullptr;
    std::vector<std::string> events;
};

TEST_F(UIViewTest, InstantChangesFireBothEventsAtOnceAndRepeatsDoNothing) {
    view->Hide(true);
    EXPECT_TRUE(view->IsHidden());
    // Hiding a hidden view and showing a visible one add no events, so four calls leave two
    // changes with two events each.
    view->Hide(true);
    view->Show(true);
    view->Show();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(events,
              (std::vector<std::string>{"hide start", "hide finished", "show start", "show finished"}));
}

TEST_F(UIViewTest, AHiddenViewTakesNoPointerInputButStaysActive) {
    // The child shares the view's centre and is drawn over it, so it is the one hit at first.
    // Hiding the parent must take both out of the ray's way.
    Make("Child", view->Transform(), {500, 1000}, {100, 100});
    EXPECT_EQ(ui::EventSystem::Current().RaycastTopmost({500, 1000})->Name(), "Child");
    view->Hide(true);
    EXPECT_EQ(ui::EventSystem::Current().RaycastTopmost({500, 1000}), nullptr);
    // Hiding is separate from deactivation: the object stays active, and a child learns that it is
    // hidden by asking about its ancestors.
    EXPECT_TRUE(view->GameObject()->ActiveInHierarchy());
    EXPECT_TRUE(ui::UIView::IsHiddenInHierarchy(*view->Transform()->GetChild(0)));
}

TEST_F(UIViewTest, MovesComeInFromAndGoOutToTheChosenSide) {
    struct Case {
        ui::MoveDirection direction;
        glm::vec2 away;  // a screen width or height beyond that side
    };
    // The offsets follow the 1000 x 2000 test screen: sideways moves travel one width, vertical
    // moves one height, with y growing upwards.
    const Case cases[] = {{ui::MoveDirection::Left, {-1000, 0}},
                          {ui::MoveDirection::Right, {1000, 0}},
                          {ui::MoveDirection::Top, {0, 2000}},
                          {ui::MoveDirection::Bottom, {0, -2000}}};
    view->ShowBehavior().animation.move = true;
    view->ShowBehavior().animation.duration = 0.5f;
    view->HideBehavior().animation.move = true;
    view->HideBehavior().animation.duration = 0.5f;
    // Read once, before any hiding. Later rounds compare with this same place, so an error that
    // built up from one move to the next would show.
    const glm::vec2 rest = Rect()->AnchoredPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        view->SetHideDirection(c.direction);
        view->Hide();
        EXPECT_TRUE(view->IsHiding());
        // Half a second is exactly 30 frames of the fixed step, so the move must be complete on
        // its last frame and not one later.
        Seconds(0.5);
        EXPECT_TRUE(view->IsHidden());
        EXPECT_NEAR(Rect()->AnchoredPosition().x, rest.x + c.away.x, 1e-2f);
        EXPECT_NEAR(Rect()->AnchoredPosition().y, rest.y + c.away.y, 1e-2f);

        view->SetShowDirection(c.direction);
        view->Show();
        EXPECT_NEAR(Rect()->AnchoredPosition().x, rest.x + c.away.x, 1e-2f);  // starts beyond the side
        EXPECT_NEAR(Rect()->AnchoredPosition().y, rest.y + c.away.y, 1e-2f);
        // Fifteen of the thirty frames: the view is still moving here, and the next fifteen bring
        // it to rest.
        Seconds(0.25);
        EXPECT_TRUE(view->IsShowing());
        Seconds(0.25);
        EXPECT_TRUE(view->IsVisible());
        EXPECT_NEAR(Rect()->AnchoredPosition().x, rest.x, 1e-2f);
        EXPECT_NEAR(Rect()->AnchoredPosition().y, rest.y, 1e-2f);
    }
}

TEST_F(UIViewTest, FinishedEventsComeWhenTheAnimationEnds) {
    view->HideBehavior().animation.fade = true;
    view->HideBehavior().animation.duration = 0.5f;
    view->Hide();
    EXPECT_EQ(events, (std::vector<std::string>{"hide start"}));
    // 24 frames of 30 have run, so the end event is not due yet; the six frames of the next step
    // complete the fade.
    Seconds(0.4);
    EXPECT_EQ(events.size(), 1u);
    Seconds(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"hide start", "hide finished"}));
    EXPECT_NEAR(view->GetComponent<ui::CanvasGroup>()->Alpha(), 0.0f, 1e-4f);
    view->Show(true);  // a shown view is opaque again, however it was hidden
    EXPECT_FLOAT_EQ(view->GetComponent<ui::CanvasGroup>()->Alpha(), 1.0f);
}

TEST_F(UIViewTest, AChangeDuringTheOppositeOneCutsItShort) {
    view->Hide(true);
    // Drops the two events of the instant hide, which only sets the starting state.
    events.clear();
    view->ShowBehavior().animation.fade = true;
    view->ShowBehavior().animation.duration = 0.5f;
    view->HideBehavior().animation.fade = true;
    view->HideBehavior().animation.duration = 0.5f;
    view->Show();
    Seconds(0.25);
    view->Hide();
    // One second is longer than either animation, so a show that had not been cancelled would have
    // logged its end by now. Its absence from the list shows that the hide replaced it at the
    // half-way point.
    Seconds(1.0);
    EXPECT_TRUE(view->IsHidden());
    EXPECT_EQ(events, (std::vector<std::string>{"show start", "hide start", "hide finished"}));
}

TEST_F(UIViewTest, ViewsAreFoundByCategoryAndName) {
    view->SetViewCategory("Home");
    view->SetViewName("Guide");
    auto* other =
        Make("Other", canvas->Transform(), {100, 100}, {10, 10})->GameObject()->AddComponent<ui::UIView>();
    other->SetViewCategory("Home");
    other->SetViewName("Menu");
    EXPECT_EQ(ui::UIView::FindViews("Home", "Guide"), (std::vector<ui::UIView*>{view}));
    // An empty name matches every view in the category, here both of them.
    EXPECT_EQ(ui::UIView::FindViews("Home", "").size(), 2u);
    // With both category and name given, only the matching view is hidden; its neighbour in the
    // same category stays visible.
    ui::UIView::HideViews("Home", "Menu", true);
    EXPECT_TRUE(other->IsHidden());
    EXPECT_TRUE(view->IsVisible());
}

TEST_F(UIViewTest, AViewThatStartsHiddenShowsAtItsDesignedPlace) {
    ui::RectTransform* rect = MakeRect("Late", canvas->Transform(), {200, 300}, {100, 100});
    auto* late = rect->GameObject()->AddComponent<ui::UIView>();
    late->SetStartHidden(true);  // outside a build scope it woke already: hide it by hand
    late->Hide(true);
    late->ShowBehavior().animation.move = true;
    late->ShowBehavior().animation.direction = ui::MoveDirection::Right;
    // Taken before Show, which starts the view off to the right. The showing has to end here, not
    // at the place it started from.
    const glm::vec2 designed = rect->AnchoredPosition();
    late->Show();
    // The duration is left at its default, which these 18 frames have to cover.
    Seconds(0.3);
    EXPECT_TRUE(late->IsVisible());
    EXPECT_NEAR(rect->AnchoredPosition().x, designed.x, 1e-2f);
}

}  // namespace
}  // namespace uitest
