/*
 * Checks the geometry of a camera and the rules for which camera counts as main and who releases a
 * render target. Points are projected to viewport and screen coordinates and back again, with
 * expected values that can be worked out by hand from the target size, the field of view and the
 * camera's pose. Other tests cover picking rays, a projection matrix set from outside, pixel
 * rectangles, and the effect of disabling or destroying cameras. Most cameras come from a helper
 * that takes the target's size, so a result does not depend on the real screen.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Screen.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using namespace rendertest;
using platform::engine::Object;
using platform::engine::Rect;
using platform::engine::Screen;

class CameraTest : public RenderTest {};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, ProjectsKnownPointsWithoutMirroring) {
    // Viewport x and y run from 0 to 1 across the target, and z is the distance along the view
    // direction. In the row looking down, the camera is 10 above the point, so the view is 20 high
    // there; the point lies 5 towards the top, which gives 0.5 + 5 / 20 = 0.75.
    struct Case {
        const char* what;
        bool orthographic;
        glm::vec3 position, euler, world, viewport;
    };
    // 200 x 100 target: aspect 2. Perspective fov 90: at distance d the view is 2d high and 4d wide.
    // Orthographic size 5: 10 high, 20 wide.
    const Case cases[] = {
        {"centre", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0.5f, 0.5f, 4}},
        {"right edge", false, {0, 0, 0}, {0, 0, 0}, {8, 0, 4}, {1.0f, 0.5f, 4}},
        {"top edge", false, {0, 0, 0}, {0, 0, 0}, {0, 4, 4}, {0.5f, 1.0f, 4}},
        {"moved camera", false, {1, 2, -3}, {0, 0, 0}, {1 - 8, 2 - 4, 1}, {0.0f, 0.0f, 4}},
        {"turned right", false, {0, 0, 0}, {0, 90, 0}, {4, 0, 0}, {0.5f, 0.5f, 4}},
        {"turned right, +z is its left", false, {0, 0, 0}, {0, 90, 0}, {4, 0, 8}, {0.0f, 0.5f, 4}},
        {"looking down, up is +z", false, {0, 10, 0}, {90, 0, 0}, {0, 0, 5}, {0.5f, 0.75f, 10}},
        {"ortho corner", true, {0, 0, -10}, {0, 0, 0}, {10, 5, 0}, {1.0f, 1.0f, 10}},
        {"ortho far corner", true, {0, 0, -10}, {0, 0, 0}, {-10, -5, 20}, {0.0f, 0.0f, 30}},
        {"ortho top-down", true, {0, 1, 0}, {90, 0, 0}, {5, 0, -2.5f}, {0.75f, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        Camera* camera = MakeCamera(c.what, 200, 100, c.position, c.euler);
        camera->SetFieldOfView(90.0f);
        camera->SetOrthographic(c.orthographic);
        ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, 1e-4f, c.what);
        // The same point in pixels, with z left as a distance. The tolerance is wider because x is
        // scaled by 200 and y by 100.
        ExpectNear(camera->WorldToScreenPoint(c.world),
                   {c.viewport.x * 200.0f, c.viewport.y * 100.0f, c.viewport.z}, 2e-2f, c.what);
        ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world, 1e-3f, std::string(c.what) + " back");
        // The way back needs the z of the projected point: x and y alone fix a line through the
        // scene, not a position on it.
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(c.world)), c.world, 1e-3f,
                   std::string(c.what) + " screen back");
        // No frame runs inside the loop, so an ordinary deferred destroy would let the cameras
        // pile up.
        Object::DestroyImmediate(camera->GameObject());
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
    for (bool orthographic : {false, true}) {
        // Moved off the origin and turned about two axes, so that a swapped axis or a wrong sign
        // cannot cancel out.
        Camera* camera = MakeCamera("Eye", 320, 240, {1, 1, -6}, {10, -20, 0});
        camera->SetOrthographic(orthographic);
        camera->SetNearClipPlane(0.5f);
        const glm::vec3 target(0.4f, -0.3f, 2.0f);
        const glm::vec3 screen = camera->WorldToScreenPoint(target);
        const auto ray = camera->ScreenPointToRay(screen);
        // The dot product is the distance along the ray to the point nearest the target, which
        // holds only for a direction of length 1, checked below. If the ray passes through the
        // target, that nearest point is the target itself.
        const glm::vec3 closest = ray.GetPoint(glm::dot(target - ray.origin, ray.direction));
        ExpectNear(closest, target, 1e-3f, orthographic ? "ortho ray hits" : "ray hits");
        EXPECT_NEAR(camera->WorldToViewportPoint(ray.origin).z, 0.5f, 1e-4f) << "origin on the near plane";
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        Object::DestroyImmediate(camera->GameObject());
    }
}

TEST_F(CameraTest, ExplicitProjectionReplacesTheBuiltOne) {
    Camera* camera = MakeCamera("AR", 400, 400);
    // A projection from intrinsics: focal length 400 px over a 400-pixel image (fov 53.13 degrees).
    const float f = 2.0f * 400.0f / 400.0f;
    // Supplies the depth terms for a right-handed view with depth from -1 to 1; the two focal
    // entries are then replaced with f, which is 2.
    glm::mat4 projection = glm::perspectiveRH_NO(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
    projection[0][0] = f;
    projection[1][1] = f;
    camera->SetProjectionMatrix(projection);
    EXPECT_TRUE(camera->HasCustomProjection());
    // By hand, x is 2 * 0.5 / 1 = 1, the right edge, and y is 2 * 0.25 / 1 = 0.5, which is 0.75 in
    // viewport terms.
    ExpectNear(camera->WorldToViewportPoint({0.5f, 0.25f, 1.0f}), {1.0f, 0.75f, 1.0f}, 1e-4f, "intrinsics");
    // Ignored while the custom matrix is in place but still remembered: after the reset the camera
    // uses these 30 degrees.
    camera->SetFieldOfView(30.0f);
    ExpectNear(camera->WorldToViewportPoint({0.5f, 0.25f, 1.0f}), {1.0f, 0.75f, 1.0f}, 1e-4f,
               "field of view does not matter");
    camera->ResetProjectionMatrix();
    ExpectNear(camera->WorldToViewportPoint({0.0f, 0.0f, 1.0f}), {0.5f, 0.5f, 1.0f}, 1e-4f, "built again");
    // Half of 30 degrees is 15, and 0.5 + 0.25 / tan(15) is about 1.43. The point is now outside
    // the view, and the result is not clamped to 1.
    EXPECT_NEAR(camera->WorldToViewportPoint({0.5f, 0.25f, 1.0f}).x,
                0.5f + 0.25f / std::tan(glm::radians(15.0f)), 1e-3f)
        << "now the 30 degree view";
}

TEST_F(CameraTest, PixelRectFollowsTheTargetAndTheViewportRect) {
    Screen::SetSize(300, 600);
    GameObject* object = GameObject::Create("Screen camera");
    Camera* camera = object->AddComponent<Camera>();
    EXPECT_EQ(camera->PixelRect(), Rect(0, 0, 300, 600));
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.5f);
    camera->SetRect(Rect(0.5f, 0.0f, 0.5f, 0.5f));
    // The rect is a fraction of the target: half of 300 gives x and width 150, half of 600 gives
    // height 300.
    EXPECT_EQ(camera->PixelRect(), Rect(150, 0, 150, 300));
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 1}).x, 225.0f, 1e-3f) << "the rect's centre";
    camera->SetTargetTexture(std::make_shared<RenderTexture>(219, 512, 0));
    // Half of 219 is 109.5, so the rectangle is not rounded to whole pixels.
    EXPECT_EQ(camera->PixelRect(), Rect(109.5f, 0, 109.5f, 256));
    camera->SetRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(camera->PixelWidth(), 219);
    EXPECT_EQ(camera->PixelHeight(), 512);
    EXPECT_FLOAT_EQ(camera->Aspect(), 219.0f / 512.0f);
    // An explicit aspect takes over from the one derived from the pixel size.
    camera->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    // Stored as a fraction of the current target, 73 / 219 and 256 / 512, so the target has to be
    // set before this call.
    camera->SetPixelRect(Rect(0, 0, 73, 256));
    EXPECT_NEAR(camera->GetRect().width, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(camera->GetRect().height, 0.5f, 1e-6f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraAndAllCamerasAreTheEnabledOnes) {
    Camera* plain = MakeCamera("Plain", 8, 8);
    Camera* firstTagged = MakeCamera("First tagged", 8, 8);
    Camera* secondTagged = MakeCamera("Second tagged", 8, 8);
    firstTagged->GameObject()->SetTag(Camera::kMainCameraTag);
    secondTagged->GameObject()->SetTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(), firstTagged);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{plain, firstTagged, secondTagged}));

    firstTagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), secondTagged) << "a disabled camera is not main";
    secondTagged->GameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr) << "nor one on an inactive object";
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{plain}));
    // The second tagged camera is still on an inactive object, so the two counted below are this
    // one and the plain one.
    firstTagged->SetEnabled(true);
    EXPECT_EQ(Camera::AllCamerasCount(), 2);
    // The object itself goes later in the frame, but the lookup already skips it, so callers do
    // not get a camera that is about to vanish.
    Object::Destroy(firstTagged->GameObject());
    EXPECT_EQ(Camera::Main(), nullptr) << "a destroyed camera is gone at once";
    Frames(1);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{plain}));
}

TEST_F(CameraTest, ReleasesOnlyTheTargetItMade) {
    Camera* camera = MakeCamera("Capture", 32, 16);
    // This reference keeps the texture object alive after the camera lets go of it, so IsCreated
    // can still be asked. Releasing the texture's resources is separate from the lifetime of the
    // object.
    std::shared_ptr<RenderTexture> made = camera->TargetTexture();
    ASSERT_TRUE(made && made->IsCreated());
    EXPECT_EQ(camera->CreateTargetTexture(0, 16), nullptr) << "a zero size is refused";
    EXPECT_TRUE(log.Contains("cannot make a 0 x 16 render texture"));
    EXPECT_EQ(camera->TargetTexture(), made) << "the refused one leaves the target alone";

    auto given = std::make_shared<RenderTexture>(8, 8, 0);
    camera->SetTargetTexture(given);
    EXPECT_FALSE(made->IsCreated()) << "replacing its own target releases it";
    // The frame that follows completes the destruction, so the check covers the whole teardown and
    // not just the call.
    Object::Destroy(camera->GameObject());
    Frames(1);
    EXPECT_TRUE(given->IsCreated()) << "a target it was given is never released";

    Camera* other = MakeCamera("Other", 16, 16);
    std::shared_ptr<RenderTexture> owned = other->TargetTexture();
    Object::Destroy(other->GameObject());
    // No frame has run since Destroy, so the release happens within that call.
    EXPECT_FALSE(owned->IsCreated()) << "its own target goes with the camera";
}

}  // namespace
