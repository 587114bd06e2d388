/*
 * Checks the static helper that the centring rests on: first the conversion between a widget's
 * rectangle and world points, then the tween that scrolls a row to the middle of the view.
 * Expected values follow from the fixture's sizes, and simulated time decides how far a tween has
 * come.
 */
#include <gtest/gtest.h>

#include "app/helpers/ScrollRectHelper.h"
#include "tests/app/helpers/ScrollListFixture.h"

namespace scrolltest {
namespace {

using zorp::Project::Helper::ScrollRectHelper;

class ScrollRectHelperTest : public ScrollListTest {};

TEST_F(ScrollRectHelperTest, TheWidgetPointIsTheRectangleCentreWhateverThePivot) {
    for (glm::vec2 pivot : {glm::vec2(0, 0), glm::vec2(1, 1), glm::vec2(0.25f, 0.8f)}) {
        rows[2]->SetPivot(pivot);
        const auto corners = rows[2]->GetWorldCorners();
        const glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
        const glm::vec3 point = ScrollRectHelper::GetWidgetWorldPoint(rows[2]);
        EXPECT_NEAR(point.x, centre.x, 1e-3f);
        EXPECT_NEAR(point.y, centre.y, 1e-3f);
        const glm::vec3 local = ScrollRectHelper::GetWorldPointInWidget(rows[2], centre);
        // Local points are measured from the pivot: a pivot of (0.25, 0.8) puts the centre of the
        // 400 x 100 row at (100, -30).
        EXPECT_NEAR(local.x, (0.5f - pivot.x) * 400, 1e-3f);
        EXPECT_NEAR(local.y, (0.5f - pivot.y) * 100, 1e-3f);
    }
}

TEST_F(ScrollRectHelperTest, CentringPutsTheItemAtTheViewCentreClampedAtTheEnds) {
    struct Case {
        int row;
        float normalized;  // vertical, after the tween
        bool centred;
    };
    // The shift is 100 * (row + 0.5) - 300 and the position 1 - shift / 400. Row 5 gives 250 and
    // 0.375; row 0 gives -250 and row 9 gives 650, which are held at the ends, 1 and 0.
    const Case cases[] = {
        {5, 0.375f, true}, {3, 0.875f, true}, {0, 1.0f, false}, {9, 0.0f, false}, {6, 0.125f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Cases share one scene, so each tween starts where the one before it ended.
        ScrollRectHelper::CenterTarget(scroll, rows[c.row], 0.2f);
        Seconds(0.2);
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), c.normalized, 1e-4f);
        if (c.centred) {
            EXPECT_NEAR(ScrollRectHelper::GetWidgetWorldPoint(rows[c.row]).y,
                        ScrollRectHelper::GetWidgetWorldPoint(viewport).y, 1e-2f);
        }
    }
}

TEST_F(ScrollRectHelperTest, AnItemAlreadyCentredLeavesThePositionAndTheTweenTakesItsDuration) {
    scroll->SetVerticalNormalizedPosition(0.375f);
    ScrollRectHelper::CenterTarget(scroll, rows[5], 0.2f);
    Seconds(0.2);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.375f, 1e-5f);

    ScrollRectHelper::CenterTarget(scroll, rows[3], 0.5f);
    Seconds(0.25);
    // A tween stuck at 0.2 seconds would have arrived by now; the open bounds leave the easing
    // curve free.
    const float halfway = scroll->VerticalNormalizedPosition();
    EXPECT_GT(halfway, 0.375f);
    EXPECT_LT(halfway, 0.875f);
    Seconds(0.25);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.875f, 1e-4f);

    ScrollRectHelper::CenterTarget(scroll, rows[6], 0.0f);  // at once
    // No frame runs in between, so a zero duration must take effect inside the call.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.125f, 1e-4f);
}

TEST_F(ScrollRectHelperTest, AnAxisWithoutRoomStaysAsItIs) {
    const float x = content->AnchoredPosition().x;
    // Content and view are equally wide, which leaves a horizontal range of 0; dividing by it
    // would make the position infinite or NaN.
    rows[5]->SetAnchoredPosition({150, rows[5]->AnchoredPosition().y});  // off-centre sideways
    ScrollRectHelper::CenterTarget(scroll, rows[5], 0.0f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, x);
    EXPECT_TRUE(std::isfinite(scroll->NormalizedPosition().x));
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.375f, 1e-4f);
}

}  // namespace
}  // namespace scrolltest
