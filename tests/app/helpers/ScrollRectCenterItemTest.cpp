/*
 * Checks the component that centres a list item, over simulated time: the tests start a move, let
 * part of its duration pass, and compare positions before and at the end.
 */
#include <gtest/gtest.h>

#include "app/helpers/ScrollRectCenterItem.h"
#include "app/helpers/ScrollRectHelper.h"
#include "tests/app/helpers/ScrollListFixture.h"

namespace scrolltest {
namespace {

using zorp::Project::Helper::ScrollRectHelper;

class ScrollRectCenterItemTest : public ScrollListTest {
  protected:
    void SetUp() override {
        ScrollListTest::SetUp();
        centring = view->GameObject()->AddComponent<ScrollRectCenterItem>();
        centring->scrollRect = scroll;
        centring->viewPointTransform = viewport;
        centring->contentTransform = content;
    }
    ScrollRectCenterItem* centring = nullptr;
};

TEST_F(ScrollRectCenterItemTest, CenterOnItemReachesTheCentreAfterAFifthOfASecond) {
    // Row 4's centre is 450 below the content's top and the view's centre 300, so the content
    // moves 150 of its 400 spare units: 1 - 150 / 400 = 0.625.
    centring->CenterOnItem(rows[4]);
    Seconds(0.1);
    EXPECT_GT(scroll->VerticalNormalizedPosition(), 0.625f);
    Seconds(0.1);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.625f, 1e-4f);
    EXPECT_NEAR(centring->GetWidgetWorldPoint(rows[4]).y, centring->GetWidgetWorldPoint(viewport).y, 1e-2f);
}

TEST_F(ScrollRectCenterItemTest, CenterToSelectedMovesTheContentOverOneSecond) {
    // The viewport's pivot is its centre, so its position is the point the row must reach.
    centring->CenterToSelected(rows[7]->GameObject());
    // Row 7 needs a shift of 450, past the 400 of the scroll range, and is still expected in the
    // centre.
    Seconds(0.5);
    EXPECT_GT(std::abs(rows[7]->Position().y - viewport->Position().y), 1.0f);
    Seconds(0.5);
    EXPECT_NEAR(rows[7]->Position().y, viewport->Position().y, 1e-2f);
    EXPECT_NEAR(rows[7]->Position().x, viewport->Position().x, 1e-2f);
}

}  // namespace
}  // namespace scrolltest
