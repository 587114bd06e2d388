/*
 * Checks which object lies under a screen point and which object then receives the pointer events.
 * Tests lay overlapping rectangles around (500, 1000), ask the EventSystem for the topmost hit and
 * compare object names. They cover draw order, the settings that let rays through, sprite
 * transparency and a canvas shown by a camera. EventLog records what a handler receives, which
 * shows how an event climbs from the object hit to an ancestor that handles it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class HitTestTest : public UiTest {
  protected:
    // Turns a miss into an empty name so that hits and misses compare in the same way. Objects
    // that overlap in a test therefore need different names.
    std::string TopmostAt(glm::vec2 point) {
        engine::GameObject* hit = ui::EventSystem::Current().RaycastTopmost(point);
        return hit ? hit->Name() : "";
    }
};

// The canvas with the higher sorting order is asked first; inside a canvas, later siblings and
// children lie on top. HighLast covers x 500 to 600 and its child 550 to 570, so 560 finds the
// child and 530 finds HighLast, although HighFirst covers both points.
TEST_F(HitTestTest, TheTopmostTargetInDrawOrderTakesTheHit) {
    ui::Canvas* low = MakeCanvas("Low", 0);
    ui::Canvas* high = MakeCanvas("High", 5);
    Make("LowBack", low->Transform(), {500, 1000}, {400, 400});
    Make("HighFirst", high->Transform(), {500, 1000}, {200, 200});
    ui::Image* highLast = Make("HighLast", high->Transform(), {550, 1000}, {100, 100});
    Make("HighLastChild", highLast->Transform(), {560, 1000}, {20, 20});
    Frames(1);

    EXPECT_EQ(TopmostAt({560, 1000}), "HighLastChild");  // a child is drawn over its parent
    EXPECT_EQ(TopmostAt({530, 1000}), "HighLast");       // a later sibling over an earlier one
    EXPECT_EQ(TopmostAt({420, 1000}), "HighFirst");
    EXPECT_EQ(TopmostAt({320, 1000}), "LowBack");  // nothing of the higher canvas there
    EXPECT_EQ(TopmostAt({100, 100}), "");

    // At -1 the canvas falls below the other one at 0, and the very next query sees it without a
    // frame in between.
    high->SetSortingOrder(-1);
    EXPECT_EQ(TopmostAt({530, 1000}), "LowBack");
}

// Three cases change the front image itself and two change the group above it, which must affect
// its children. A hit on Back proves that the ray went through, as opposed to being swallowed.
TEST_F(HitTestTest, ElementsThatTakeNoRaysLetThemThrough) {
    struct Case {
        const char* name;
        void (*change)(ui::Image& front);
    };
    const Case cases[] = {
        {"not a raycast target", [](ui::Image& f) { f.SetRaycastTarget(false); }},
        {"graphic disabled", [](ui::Image& f) { f.SetEnabled(false); }},
        {"object inactive", [](ui::Image& f) { f.GameObject()->SetActive(false); }},
        {"group lets rays through",
         [](ui::Image& f) {
             f.Transform()->Parent()->GameObject()->AddComponent<ui::CanvasGroup>()->SetBlocksRaycasts(false);
         }},
        {"nested canvas switched off",
         [](ui::Image& f) {
             f.Transform()->Parent()->GameObject()->AddComponent<ui::Canvas>()->SetEnabled(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Canvas* canvas = MakeCanvas();
        Make("Back", canvas->Transform(), {500, 1000}, {400, 400});
        ui::RectTransform* group = MakeRect("Group", canvas->Transform(), {500, 1000}, {400, 400});
        ui::Image* front = Make("Front", group, {500, 1000}, {100, 100});
        Frames(1);
        // Confirms that Front takes the hit before the change; otherwise a later hit on Back would
        // prove nothing.
        ASSERT_EQ(TopmostAt({500, 1000}), "Front");
        c.change(*front);
        EXPECT_EQ(TopmostAt({500, 1000}), "Back");
        // Removed at once, so that the next case's point does not meet elements left from this
        // one.
        engine::Object::DestroyImmediate(canvas->GameObject());
    }
}

// The inner group blocks rays by its own setting, yet the outer group's refusal reaches through it
// and the point hits nothing. Ignoring parent groups cuts that inheritance, and only then does
// Front take the hit.
TEST_F(HitTestTest, AGroupThatIgnoresItsParentsTakesRaysAgain) {
    ui::Canvas* canvas = MakeCanvas();
    ui::RectTransform* outer = MakeRect("Outer", canvas->Transform(), {500, 1000}, {400, 400});
    outer->GameObject()->AddComponent<ui::CanvasGroup>()->SetBlocksRaycasts(false);
    ui::RectTransform* inner = MakeRect("Inner", outer, {500, 1000}, {400, 400});
    auto* innerGroup = inner->GameObject()->AddComponent<ui::CanvasGroup>();
    Make("Front", inner, {500, 1000}, {100, 100});
    Frames(1);
    EXPECT_EQ(TopmostAt({500, 1000}), "");
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_EQ(TopmostAt({500, 1000}), "Front");
}

// Shape covers x 300 to 700, so 400 falls in its transparent left half and 600 in its opaque right
// half. Back has the same rectangle underneath and catches what Shape lets through.
TEST_F(HitTestTest, AlphaThresholdPassesTouchesOnTransparentPixelsThrough) {
    ui::Canvas* canvas = MakeCanvas();
    Make("Back", canvas->Transform(), {500, 1000}, {400, 400});
    ui::Image* shape = Make("Shape", canvas->Transform(), {500, 1000}, {400, 400});
    shape->SetSprite(HalfTransparentSprite());
    Frames(1);
    EXPECT_EQ(TopmostAt({400, 1000}), "Shape");  // no threshold: the whole rectangle counts
    shape->SetAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_EQ(TopmostAt({400, 1000}), "Back");   // left half transparent
    EXPECT_EQ(TopmostAt({600, 1000}), "Shape");  // right half opaque
}

// A 4 by 2 sprite in a 400 by 400 rectangle keeps its 2:1 shape and is drawn 400 by 200, from y
// 900 to 1100. The point at y 1150 is inside the rectangle, which reaches 1200, but outside the
// drawn part.
TEST_F(HitTestTest, PreserveAspectHitsOnlyWhereTheSpriteIsDrawn) {
    ui::Canvas* canvas = MakeCanvas();
    ui::Image* image = Make("Wide", canvas->Transform(), {500, 1000}, {400, 400});
    auto texture = std::make_shared<engine::Texture2D>(4, 2);
    // Every pixel is opaque, so the alpha threshold cannot be what rejects a point on the sprite.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, engine::Color::White());
    image->SetSprite(engine::Sprite::Create(texture, {0, 0, 4, 2}));
    image->SetPreserveAspect(true);
    image->SetAlphaHitTestMinimumThreshold(0.5f);
    Frames(1);
    const engine::Rect drawn = image->DrawingRect();
    EXPECT_FLOAT_EQ(drawn.height, 200.0f);
    EXPECT_EQ(TopmostAt({500, 1000}), "Wide");
    EXPECT_EQ(TopmostAt({500, 1150}), "");  // inside the rectangle, above the drawn sprite
}

// Records the events that reach its object.
class EventLog : public engine::Behaviour,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IPointerClickHandler {
  public:
    // Takes the list from the test through AddComponent. Entries carry the name of the object that
    // holds this component, not of the one that was hit, so they show where an event ended up.
    explicit EventLog(std::vector<std::string>* out) : out_(out) {}
    void OnPointerDown(const ui::PointerEventData&) override {
        out_->push_back(GameObject()->Name() + " down");
    }
    void OnPointerUp(const ui::PointerEventData&) override { out_->push_back(GameObject()->Name() + " up"); }
    void OnPointerClick(const ui::PointerEventData&) override {
        out_->push_back(GameObject()->Name() + " click");
    }

  private:
    // Not owned: the list must live as long as events can still reach this component.
    std::vector<std::string>* out_;
};

// The label is hit but has no handlers, so down, up and click go to Panel above it. A click needs
// the release to come back to the same handler: (50, 50) is outside Panel, which starts at 300, so
// only down and up are recorded.
TEST_F(HitTestTest, EventsBubbleToTheNearestHandlerAbove) {
    std::vector<std::string> events;
    ui::Canvas* canvas = MakeCanvas();
    ui::Image* panel = Make("Panel", canvas->Transform(), {500, 1000}, {400, 400});
    panel->GameObject()->AddComponent<EventLog>(&events);
    auto* label = Make<ui::Text>("Label", panel->Transform(), {500, 1000}, {100, 40});
    Frames(1);

    user.Tap(*label);
    EXPECT_EQ(events, (std::vector<std::string>{"Panel down", "Panel up", "Panel click"}));

    // Released somewhere else: no click.
    events.clear();
    user.Press(*label);
    engine::Input::SimulateMouseMove({50, 50});
    user.Release();
    EXPECT_EQ(events, (std::vector<std::string>{"Panel down", "Panel up"}));
}

// The canvas is empty, so nothing takes the tap at (10, 20). The global streams report it all the
// same, once each, and pass the pointer position on unchanged.
TEST_F(HitTestTest, TapsAnywhereAreReportedWhateverTakesThem) {
    MakeCanvas();
    int downs = 0;
    int clicks = 0;
    ui::EventSystem::Current().OnAnyPointerDown().Subscribe([&](const ui::PointerEventData&) { ++downs; });
    ui::EventSystem::Current().OnAnyPointerClick().Subscribe([&](const ui::PointerEventData& e) {
        ++clicks;
        EXPECT_EQ(e.position, glm::vec2(10, 20));
    });
    user.Tap(glm::vec2{10, 20});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest

#include "platform/engine/Camera.h"

namespace uitest {
namespace {

// The camera is moved and turned by 30 degrees so that the canvas has to follow its pose; a canvas
// left at the world origin would not match. The target's world corners are projected back through
// the camera and must land on the rectangle's screen coordinates.
TEST_F(HitTestTest, ACameraCanvasFillsItsCamerasViewAndHitsWhereTheCameraShowsIt) {
    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->Transform()->SetPosition({3, 1, -2});
    eye->Transform()->SetEulerAngles({0, 30, 0});
    auto* camera = eye->AddComponent<engine::Camera>();
    ui::Canvas* canvas = MakeCanvas("CameraCanvas");
    canvas->SetRenderMode(ui::Canvas::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(10);
    ui::RectTransform* rect = ui::RectTransform::Create("Target", canvas->Transform());
    rect->Place({0, 0}, {100, 100}, {200, 350});  // screen (200..300, 350..450)
    rect->GameObject()->AddComponent<ui::Image>();
    Frames(1);

    const auto corners = rect->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, so these two fix the whole
    // rectangle. The z of a projected point is its distance in front of the camera, which must
    // equal the plane distance of 10.
    const glm::vec3 lowerLeft = camera->WorldToScreenPoint(corners[0]);
    const glm::vec3 upperRight = camera->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(lowerLeft.x, 200, 0.05f);
    EXPECT_NEAR(lowerLeft.y, 350, 0.05f);
    EXPECT_NEAR(upperRight.x, 300, 0.05f);
    EXPECT_NEAR(upperRight.y, 450, 0.05f);
    EXPECT_NEAR(lowerLeft.z, 10, 1e-3f);
    // (250, 400) is the middle of the target, while (350, 400) lies 50 beyond its right edge.
    EXPECT_EQ(TopmostAt({250, 400}), "Target");
    EXPECT_EQ(TopmostAt({350, 400}), "");
    // The canvas's own projection has to agree with the camera's.
    const glm::vec2 back = canvas->WorldToScreenPoint(corners[0]);
    EXPECT_NEAR(back.x, 200, 0.05f);
    EXPECT_NEAR(back.y, 350, 0.05f);

    // An overlay lies above it, whatever the sorting orders.
    canvas->SetSortingOrder(50);
    // Cover spans x 225 to 275 and y 375 to 425 and wins with sorting order 0 against 50, so the
    // render mode is compared before the sorting order.
    ui::Canvas* overlay = MakeCanvas("Overlay", 0);
    Make("Cover", overlay->Transform(), {250, 400}, {50, 50});
    EXPECT_EQ(TopmostAt({250, 400}), "Cover");
}

}  // namespace
}  // namespace uitest
