/*
 * Drives a TapGesture and a TransformGesture on one quad with simulated touches. The fixture puts
 * the quad in front of a camera, and BoxOnScreen projects its position to the pixel that the tests
 * hand to UiTester. Taps are counted through StateUpdated, while drags, pinches and twists are
 * read back from the transform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/services/Gesture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/testing/UiTester.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform;
using services::TapGesture;
using services::TransformGesture;

class GestureTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        engine::Screen::SetSize(400, 300);
        auto* eye = engine::GameObject::Create("Eye");
        // The tag makes this the camera that Camera::Main() returns, which BoxOnScreen depends on.
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->AddComponent<engine::Camera>()->SetFieldOfView(60.0f);
        box = engine::GameObject::Create("Box");
        box->Transform()->SetPosition({0.0f, 0.0f, 5.0f});
        box->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::CreateQuad());
        box->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
        tap = box->AddComponent<TapGesture>();
        tap->StateUpdated.Add([this](TapGesture&) { ++taps; });
        move = box->AddComponent<TransformGesture>();
    }
    // The screen size is a static setting and not part of the fixture, so it is put back for the
    // tests that follow.
    void TearDown() override {
        FrameTest::TearDown();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }
    // Projects the current position on every call, so touches still hit the box after a drag has
    // moved it.
    glm::vec2 BoxOnScreen() const {
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(box->Transform()->Position()));
    }

    engine::GameObject* box = nullptr;
    TapGesture* tap = nullptr;
    TransformGesture* move = nullptr;
    int taps = 0;
    ui::testing::UiTester ui;
};

TEST_F(GestureTest, TapOnTheObjectOnlyAndNotThroughUi) {
    // Switched off so that the drag below leaves the box in place and bears only on the tap count.
    move->SetEnabled(false);
    ui.Tap(BoxOnScreen());
    EXPECT_EQ(taps, 1);
    ui.Tap({5.0f, 5.0f});
    EXPECT_EQ(taps, 1) << "a tap beside the object";
    ui.Drag(BoxOnScreen(), BoxOnScreen() + glm::vec2(60.0f, 0.0f));
    EXPECT_EQ(taps, 1) << "a drag is no tap";
    // A button over the object takes the tap.
    auto* canvas = ui::RectTransform::Create("Canvas");
    canvas->GameObject()->AddComponent<ui::Canvas>();
    auto* cover = ui::RectTransform::Create("Cover", canvas);
    cover->Stretch();
    cover->GameObject()->AddComponent<ui::Image>();
    cover->GameObject()->AddComponent<ui::Button>();
    ui.Tap(BoxOnScreen());
    EXPECT_EQ(taps, 1);
    // The cover is taken away as well, so that only the disabled recogniser can explain why the
    // count stays at 1.
    tap->SetEnabled(false);
    cover->GameObject()->SetActive(false);
    ui.Tap(BoxOnScreen());
    EXPECT_EQ(taps, 1) << "a disabled recogniser reports nothing";
}

TEST_F(GestureTest, DragMovesPinchScalesTwistTurnsOnlyWhileEnabled) {
    const glm::vec2 start = BoxOnScreen();
    ui.Drag(start, start + glm::vec2(50.0f, -20.0f));
    const glm::vec2 moved = BoxOnScreen();
    EXPECT_NEAR(moved.x, start.x + 50.0f, 1.0f);
    EXPECT_NEAR(moved.y, start.y - 20.0f, 1.0f);
    EXPECT_NEAR(box->Transform()->Position().z, 5.0f, 1e-3f) << "the depth stays";

    // The fingers go from 40 to 80 pixels apart, and 80 / 40 doubles the scale.
    ui.Pinch(moved, 40.0f, 80.0f);
    EXPECT_NEAR(box->Transform()->LocalScale().x, 2.0f, 0.05f);
    // Adding 360 before the fmod below makes -90 and 270 the same angle: -90 becomes 270, and 270
    // becomes 630, which wraps to 270.
    ui.Twist(moved, 60.0f, 90.0f);
    // Anticlockwise on the screen turns it by -90 degrees about its up axis.
    EXPECT_NEAR(std::fmod(box->Transform()->LocalEulerAngles().y + 360.0f, 360.0f), 270.0f, 2.0f);

    // With the recogniser off, the pinch from 40 to 120 must not triple the scale, which stays at
    // the 2 left by the first pinch.
    move->SetEnabled(false);
    const glm::vec3 before = box->Transform()->Position();
    ui.Drag(BoxOnScreen(), BoxOnScreen() + glm::vec2(50.0f, 0.0f));
    ui.Pinch(BoxOnScreen(), 40.0f, 120.0f);
    EXPECT_EQ(box->Transform()->Position(), before);
    EXPECT_NEAR(box->Transform()->LocalScale().x, 2.0f, 0.05f);
}

}  // namespace
