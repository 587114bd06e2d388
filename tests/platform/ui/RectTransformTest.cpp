/*
 * Checks where rectangles end up in the world from their anchors, pivot, size and offset, and how
 * that layout holds when parents, transforms or the screen change. A table of layouts compares all
 * four corners, and further tests cover nested resizing, direct moves, hit tests under rotation
 * and scale, and canvases on a 1000 by 2000 screen. Layout is read straight after the setters,
 * while the canvas tests first run a frame so that scale and screen size take effect. Corners are
 * read in the order bottom-left, top-left, top-right, bottom-right.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

// Compares each axis within a thousandth, since the positions are results of float arithmetic.
void ExpectVec(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

class RectTransformTest : public UiTest {};

// One placement and its result. The size is the distance between the anchors plus sizeDelta, and
// anchoredPosition leads from the anchor point to the pivot.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    engine::Rect expectedWorld;  // on a 400 x 200 parent whose lower-left corner is the world origin
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
    // In the upper-right case the pivot lands at 400 - 10, 200 - 20, and taking off the size 100
    // by 50 gives the corner 290, 130. With margins the anchors span the whole 400 by 200, so a
    // delta of -40, -20 leaves 360 by 180, centred with 20 and 10 to spare on each side. In the
    // last case the anchors lie at half height, 100, and the low pivot sits 5 above that, so the
    // bottom is at 105.
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {150, 75, 100, 50}},
        {"lower-left pivot at lower-left anchor",
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {10, 20},
         {10, 20, 100, 50}},
        {"upper-right pivot at upper-right anchor",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-10, -20},
         {290, 130, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10, 360, 180}},
        {"stretched horizontally, pivot low",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0},
         {0, 30},
         {0, 5},
         {0, 105, 400, 30}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RectTransform* parent = ui::RectTransform::Create("Parent");
        parent->Place({0, 0}, {400, 200});
        // With its pivot in the lower-left corner the parent starts at the world origin, so the
        // expected rectangles can be read as offsets within it.
        parent->SetPivot({0, 0});
        ui::RectTransform* child = ui::RectTransform::Create("Child", parent);
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchoredPosition);

        const auto corners = child->GetWorldCorners();
        const engine::Rect& e = c.expectedWorld;
        ExpectVec(corners[0], {e.XMin(), e.YMin(), 0});  // bottom-left
        ExpectVec(corners[1], {e.XMin(), e.YMax(), 0});  // top-left
        ExpectVec(corners[2], {e.XMax(), e.YMax(), 0});  // top-right
        ExpectVec(corners[3], {e.XMax(), e.YMin(), 0});  // bottom-right
        // The offset is also read back, to show that placing the child has not altered it.
        EXPECT_NEAR(child->AnchoredPosition().x, c.anchoredPosition.x, 1e-3f);
        EXPECT_NEAR(child->AnchoredPosition().y, c.anchoredPosition.y, 1e-3f);
        engine::Object::DestroyImmediate(parent->GameObject());
    }
}

TEST_F(RectTransformTest, ResizingAParentKeepsTheAnchoredLayoutBelowIt) {
    ui::RectTransform* parent = ui::RectTransform::Create("Parent");
    parent->Place({0, 0}, {400, 200});
    parent->SetPivot({0, 0});
    ui::RectTransform* corner = ui::RectTransform::Create("TopRightCorner", parent);
    // Place uses its first point for both the anchor and the pivot, so this element's own
    // top-right corner stays 5 left of and 5 below that of the parent.
    corner->Place({1, 1}, {20, 20}, {-5, -5});
    ui::RectTransform* fill = ui::RectTransform::Create("Fill", parent);
    fill->Stretch();
    ui::RectTransform* inFill = ui::RectTransform::Create("InFill", fill);
    inFill->Place({1, 0}, {10, 10});

    // The parent grows by 200 by 100 from its lower-left corner. The corner element moves to 600 -
    // 5, 300 - 5, the stretched one takes the full new size, and its child follows although only
    // its grandparent was changed.
    parent->SetSizeDelta({600, 300});

    EXPECT_EQ(corner->AnchoredPosition(), glm::vec2(-5, -5));
    ExpectVec(corner->GetWorldCorners()[2], {595, 295, 0});
    EXPECT_EQ(fill->GetRect().Size(), glm::vec2(600, 300));
    ExpectVec(inFill->GetWorldCorners()[3], {600, 0, 0});
}

TEST_F(RectTransformTest, MovingTheTransformDirectlyIsReadBackAsAnchoredPosition) {
    ui::RectTransform* parent = ui::RectTransform::Create("Parent");
    parent->Place({0, 0}, {400, 200});
    ui::RectTransform* child = ui::RectTransform::Create("Child", parent);
    child->Place({0, 0}, {10, 10}, {5, 5});
    // The parent is neither rotated nor scaled, so the world move adds directly to the offset: 5 +
    // 30 and 5 + 40.
    child->SetPosition(child->Position() + glm::vec3(30, 40, 0));
    EXPECT_EQ(child->AnchoredPosition(), glm::vec2(35, 45));
}

TEST_F(RectTransformTest, RotatedAndScaledElementsHitTestInTheirOwnPlane) {
    ui::RectTransform* rect = ui::RectTransform::Create("Rotated");
    rect->Place({0.5f, 0.5f}, {100, 20});
    rect->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    rect->SetLocalScale({2, 2, 1});
    // Turned upright and doubled: 40 wide, 200 tall around the origin.
    EXPECT_TRUE(rect->ContainsWorldPoint({0, 90, 0}));
    // Turned back and halved, 19 becomes 9.5, just inside the half height of 10.
    EXPECT_TRUE(rect->ContainsWorldPoint({-19, 0, 0}));
    // This point would be inside if the rotation were ignored, as the doubled width reaches 100 to
    // each side; turned back it lies 30 from the middle line, beyond the half height of 10.
    EXPECT_FALSE(rect->ContainsWorldPoint({60, 0, 0}));
    EXPECT_FALSE(rect->ContainsWorldPoint({0, 110, 0}));
}

TEST_F(RectTransformTest, ScreenCanvasesCoverTheScreenAtTheirScale) {
    // A match of 0 follows the width and 1 the height; values between blend the two scales.
    struct ScaleCase {
        const char* name;
        ui::CanvasScaler::ScaleMode mode;
        glm::vec2 reference;
        float match;
        float expected;
    };
    // The screen is 1000 by 2000, so a reference of 500 by 500 gives scale 2 by width and 4 by
    // height. Halfway is taken between their logarithms: 2 to the power 1.5, about 2.828, not the
    // plain average 3.
    const ScaleCase cases[] = {
        {"constant", ui::CanvasScaler::ScaleMode::ConstantPixelSize, {0, 0}, 0, 1.0f},
        {"match width", ui::CanvasScaler::ScaleMode::ScaleWithScreenSize, {500, 500}, 0, 2.0f},
        {"match height", ui::CanvasScaler::ScaleMode::ScaleWithScreenSize, {500, 500}, 1, 4.0f},
        {"halfway in log space",
         ui::CanvasScaler::ScaleMode::ScaleWithScreenSize,
         {500, 500},
         0.5f,
         2.8284271f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Canvas* canvas = MakeCanvas();
        auto* scaler = canvas->GameObject()->AddComponent<ui::CanvasScaler>();
        scaler->SetUiScaleMode(c.mode);
        scaler->SetReferenceResolution(c.reference);
        scaler->SetMatchWidthOrHeight(c.match);
        Frames(1);
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
        const auto corners = canvas->Rect()->GetWorldCorners();
        ExpectVec(corners[0], {0, 0, 0});
        // The canvas covers the same world area at every scale factor, one unit to a pixel, which
        // is why the world point below maps to equal screen coordinates.
        ExpectVec(corners[2], {1000, 2000, 0});
        const glm::vec2 screen = canvas->WorldToScreenPoint({250, 400, 0});
        EXPECT_NEAR(screen.x, 250, 1e-2f);
        EXPECT_NEAR(screen.y, 400, 1e-2f);
        engine::Object::DestroyImmediate(canvas->GameObject());
    }
}

TEST_F(RectTransformTest, CanvasFollowsScreenResizes) {
    ui::Canvas* canvas = MakeCanvas();
    ui::RectTransform* topRight = MakeRect("TopRight", canvas->Transform(), {990, 1990}, {20, 20});
    topRight->SetAnchors({1, 1}, {1, 1});
    // Ten in from the corner of the 1000 by 2000 screen is 990, 1990 again, so the element has not
    // moved. On the 600 by 800 screen the same offset gives 590, 790.
    topRight->SetAnchoredPosition({-10, -10});
    engine::Screen::SetSize(600, 800);
    Frames(1);
    ExpectVec(topRight->Position(), {590, 790, 0});
}

}  // namespace
}  // namespace uitest
