/*
 * Scrolls a 1200 by 900 content behind a 400 by 300 view, by setting the normalized position and
 * by simulated drags, and reads the result from the content's anchored position. The fixture
 * starts with the content's top-left corner in that of the view, so x can run from 0 to -800 and y
 * from 0 to 600. Drag tests either switch inertia off to get exact positions or leave it on to
 * watch the coasting.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class ScrollRectTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::Canvas* canvas = MakeCanvas();
        ui::Image* view = Make("View", canvas->Transform(), {500, 1000}, {400, 300});
        scroll = view->GameObject()->AddComponent<ui::ScrollRect>();
        content = ui::RectTransform::Create("Content", view->Transform());
        // Anchor and pivot are both top-left, so the anchored position is the distance between the
        // two top-left corners: content moved left has a negative x, content moved up a positive
        // y.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({1200, 900});    // 800 and 600 more than the view
        content->SetAnchoredPosition({0, 0});  // left and top edges in view
        scroll->SetContent(content);
        Frames(1);
    }
    ui::ScrollRect* scroll = nullptr;
    ui::RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, NormalizedPositionMapsTheContentEdgesToZeroAndOne) {
    EXPECT_NEAR(scroll->NormalizedPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(scroll->NormalizedPosition().y, 1.0f, 1e-5f);
    struct Case {
        glm::vec2 normalized;
        glm::vec2 anchored;
    };
    // Normalized x counts from the left edge and y from the bottom one. For 0.25, 1 that gives x =
    // -0.25 * 800 = -200 and y = (1 - 1) * 600 = 0.
    const Case cases[] = {{{1, 0}, {-800, 600}}, {{0.5f, 0.5f}, {-400, 300}}, {{0.25f, 1}, {-200, 0}}};
    for (const Case& c : cases) {
        scroll->SetNormalizedPosition(c.normalized);
        EXPECT_NEAR(content->AnchoredPosition().x, c.anchored.x, 1e-3f);
        EXPECT_NEAR(content->AnchoredPosition().y, c.anchored.y, 1e-3f);
        EXPECT_NEAR(scroll->NormalizedPosition().x, c.normalized.x, 1e-5f);
        EXPECT_NEAR(scroll->NormalizedPosition().y, c.normalized.y, 1e-5f);
    }
}

TEST_F(ScrollRectTest, AnAxisWithoutHiddenContentDoesNotMove) {
    content->SetSizeDelta({300, 900});  // narrower than the view
    // All of the width fits, so the 0.7 has no effect; the height still hides 600, and half of
    // that is 300.
    scroll->SetNormalizedPosition({0.7f, 0.5f});
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(content->AnchoredPosition().y, 300.0f, 1e-3f);
}

TEST_F(ScrollRectTest, DraggingMovesTheContentAndStopsAtItsEdges) {
    scroll->SetInertia(false);
    user.Drag({500, 1000}, {400, 1000}, 5);  // 80 pixels left after the drag threshold
    EXPECT_NEAR(content->AnchoredPosition().x, -80.0f, 1e-3f);
    user.Drag({500, 1000}, {500, 700}, 5);  // upward would uncover the top edge: it stays
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 1e-3f);
    // From -80 a drag this long to the right would carry the content well past 0.
    user.Drag({500, 1000}, {900, 1000}, 4);
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 1e-3f);  // clamped at the left edge
}

TEST_F(ScrollRectTest, InertiaCoastsAfterReleaseAndSlowsDown) {
    user.Drag({500, 1000}, {300, 1000}, 5);
    const float released = content->AnchoredPosition().x;
    const float speed = scroll->Velocity().x;
    // The content is moving left, so its velocity is negative and slowing down means rising
    // towards 0.
    EXPECT_LT(speed, 0.0f);
    Frames(10);
    EXPECT_LT(content->AnchoredPosition().x, released);
    EXPECT_GT(scroll->Velocity().x, speed);  // slower (nearer 0)
    // Long enough for the coasting to end; the speed has to reach exactly zero, not just become
    // small.
    Frames(600);
    EXPECT_EQ(scroll->Velocity().x, 0.0f);
}

}  // namespace
}  // namespace uitest
