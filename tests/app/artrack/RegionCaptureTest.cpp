/*
 * Checks three components that turn a camera's view of a flat object into a texture. RegionCapture
 * writes where mesh vertices fall in the camera image as texture coordinates and reports a plane
 * that leaves the image, DeviceOrientation sets its flip and turn flags, and RenderTextureCamera
 * renders to a texture shaped like its parent plane. The tests build a small scene, run frames so
 * that the components set themselves up, then change fields or transforms and read the result.
 * With the fixture's camera a position p lands at p * 0.5 + 0.5 in the viewport.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/artrack/DeviceOrientation.h"
#include "app/artrack/RegionCapture.h"
#include "app/artrack/RenderTextureCamera.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform;
using engine::ScreenOrientation;

// An orthographic AR camera at the origin looking along +Z that sees x and y from -1 to 1, and a
// plane of one vertex per test point in front of it.
class RegionCaptureTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // A square screen gives an aspect of 1, so the orthographic half height of 1 set below is
        // the half width too.
        engine::Screen::SetSize(100, 100);
        auto* cameraObject = engine::GameObject::Create("ARCamera");
        camera_ = cameraObject->AddComponent<engine::Camera>();
        camera_->SetOrthographic(true);
        camera_->SetOrthographicSize(1.0f);
    }
    // Time scale, orientation and screen size are static engine state that outlives the fixture,
    // so they are put back here for the tests that follow.
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        engine::Screen::SetOrientation(ScreenOrientation::Portrait);
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        FrameTest::TearDown();
    }

    // Fills in the fields before a frame has run, so the capture initialises itself with them in
    // the caller's next frame. Overwrites plane_: a test that calls this in a loop has to destroy
    // the previous plane first.
    RegionCapture* MakePlane(std::vector<glm::vec3> points) {
        plane_ = engine::GameObject::Create("Plane");
        plane_->Transform()->SetPosition({0.0f, 0.0f, 5.0f});
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices(points);
        plane_->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        plane_->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
        auto* capture = plane_->AddComponent<RegionCapture>();
        capture->UseBackgroundPlane = false;
        capture->Check_OutOfBounds = true;
        capture->ARCamera = camera_;
        capture->VideoBackgroundTexure =
            std::make_shared<engine::Texture2D>(4, 4, engine::TextureFormat::RGB24, false);
        return capture;
    }

    engine::Camera* camera_ = nullptr;
    engine::GameObject* plane_ = nullptr;
};

TEST_F(RegionCaptureTest, VerticesOnTheImageEdgeAreInsideAndAnyOutsideMarksThePlane) {
    const struct {
        float x, y;
        bool out;
    } cases[] = {
        {-1.0f, 0.0f, false}, {1.0f, 0.0f, false},  {0.0f, -1.0f, false}, {0.0f, 1.0f, false},
        {1.01f, 0.0f, true},  {-1.01f, 0.0f, true}, {0.0f, 1.01f, true},  {0.0f, -1.01f, true},
    };
    for (const auto& c : cases) {
        // The tested vertex between two inside ones: an out vertex leaves the flag set to the end.
        auto* capture = MakePlane({{0.0f, 0.0f, 0.0f}, {c.x, c.y, 0.0f}, {0.5f, 0.5f, 0.0f}});
        // Initialisation happens in a frame, not in AddComponent, so MeshUpdate is called only
        // after one has run.
        Frames(1);
        ASSERT_TRUE(capture->IsInitialized());
        capture->MeshUpdate();
        EXPECT_EQ(capture->PlaneIsOutOfBounds, c.out) << c.x << ", " << c.y;
        // Channel 3 holds the plain viewport position of the tested vertex, even outside the
        // image: x = 1.01 gives 1.005, just past the edge at 1.
        const glm::vec2 uv = capture->RegionMesh->GetUVs(3)[1];
        EXPECT_FLOAT_EQ(uv.x, c.x * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(uv.y, c.y * 0.5f + 0.5f);
        // Removed at once, so the next case's frame does not also run the old plane.
        engine::Object::DestroyImmediate(plane_);
    }
}

TEST_F(RegionCaptureTest, ScalesThenFlipsThenTurns) {
    // Viewport (0.2, 0.6); KX 0.5 gives u 0.35, the flip 0.65, the turn swaps.
    auto* capture = MakePlane({{-0.6f, 0.2f, 0.0f}});
    Frames(1);
    // The scale works about the image centre: 0.5 + (0.2 - 0.5) * 0.5 = 0.35.
    capture->KX = 0.5f;
    capture->FlipX = true;
    capture->Rotate90 = true;
    capture->MeshUpdate();
    // Channel 0 holds the transformed coordinates. Turning first would scale and flip the 0.6
    // instead and give (0.45, 0.2).
    const glm::vec2 uv = capture->RegionMesh->GetUVs(0)[0];
    EXPECT_NEAR(uv.x, 0.6f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.65f, 1e-5f);
}

TEST_F(RegionCaptureTest, EventsOnlyForChangesThatLastUntilACheck) {
    // The second vertex sits near the right edge, so moving the plane by 0.5 takes it to x = 1.4,
    // outside, while the first stays inside at 0.5.
    auto* capture = MakePlane({{0.0f, 0.0f, 0.0f}, {0.9f, 0.0f, 0.0f}});
    int out = 0, back = 0;
    capture->OutOfBounds.Add([&] { ++out; });
    capture->ReturnInBounds.Add([&] { ++back; });
    Seconds(0.5);
    EXPECT_EQ(out + back, 0) << "a plane inside from the start raises nothing";

    // Out and back between two checks (time stands still meanwhile) raises nothing.
    engine::Time::SetTimeScale(0.0f);
    plane_->Transform()->SetPosition({0.5f, 0.0f, 5.0f});
    Frames(2);
    // The flag follows the plane even while time stands still; the events wait for a check, which
    // needs time to pass.
    EXPECT_TRUE(capture->PlaneIsOutOfBounds);
    plane_->Transform()->SetPosition({0.0f, 0.0f, 5.0f});
    Frames(2);
    engine::Time::SetTimeScale(1.0f);
    // Long enough for a check to happen, as the same wait below does raise an event. By now the
    // plane is back inside, so the check finds no change.
    Seconds(0.3);
    EXPECT_EQ(out + back, 0);

    // This time the plane is still outside when the check comes, so the change counts.
    plane_->Transform()->SetPosition({0.5f, 0.0f, 5.0f});
    Seconds(0.3);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(back, 0);
    plane_->Transform()->SetPosition({0.0f, 0.0f, 5.0f});
    Seconds(0.3);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(back, 1);
}

TEST_F(RegionCaptureTest, RetriedInitialisingKeepsOneMaterialCopy) {
    auto* background = engine::GameObject::Create("BackgroundPlane");
    background->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::CreateQuad());
    auto material = std::make_shared<engine::Material>();
    background->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    auto* capture = MakePlane({{0.0f, 0.0f, 0.0f}});
    // Undoes what MakePlane set, before the first frame, so that the texture has to come from the
    // background's material, which has none yet.
    capture->VideoBackgroundTexure = nullptr;
    capture->UseBackgroundPlane = true;
    Frames(2);
    ASSERT_FALSE(capture->IsInitialized());
    EXPECT_TRUE(log.Contains("Restart Initialize - BackgroundPlane material has no textures"));
    // Held to compare with later: the failed attempt has already made its copy, and the attempts
    // after it must reuse that one rather than make another.
    const auto copy = capture->RegionCaptureMaterial;
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, material);
    Frames(3);
    EXPECT_EQ(capture->RegionCaptureMaterial, copy);

    auto texture = std::make_shared<engine::Texture2D>(2, 2, engine::TextureFormat::RGB24, false);
    // Set on the original material only. The copy was made before this, so the attempt that
    // succeeds has to hand the texture on to it.
    material->SetMainTexture(texture);
    Frames(2);
    EXPECT_TRUE(capture->IsInitialized());
    EXPECT_EQ(capture->RegionCaptureMaterial, copy);
    EXPECT_EQ(copy->MainTexture(), texture);
    EXPECT_EQ(capture->tex_counter, 1);
}

TEST_F(RegionCaptureTest, BackgroundBoundsGiveTheTextureScale) {
    auto* capture = MakePlane({{0.0f, 0.0f, 0.0f}});
    auto* background = engine::GameObject::Create("Background");
    background->Transform()->SetPosition({0.0f, 0.0f, 9.0f});
    auto mesh = std::make_shared<engine::Mesh>();
    background->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    // Both rows fit a scale of 1 / (2 * max - 1), with max the largest viewport coordinate: 2 *
    // 1.2 - 1 = 1.4 in the first, 2 * 0 - 1 = -1 in the second. A scale of 1 / (max - min) would
    // give +1 in the second.
    const struct {
        std::vector<glm::vec3> corners;
        float kx, ky;
    } cases[] = {
        // -0.2 .. 1.2 of the screen wide, exactly as tall.
        {{{-1.4f, -1.0f, 0.0f}, {1.4f, 1.0f, 0.0f}}, 1.0f / 1.4f, 1.0f},
        // Everything left of and below the screen: the maxima stay 0.
        {{{-3.0f, -3.0f, 0.0f}, {-2.0f, -2.0f, 0.0f}}, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        // The filter shares this mesh, so new vertices are enough for a new case. The maxima must
        // start from 0 in each call, or the 1.2 of the first case would carry over into the
        // second.
        mesh->SetVertices(c.corners);
        capture->FindBackgroundPlaneBounds(*background);
        EXPECT_NEAR(capture->KX, c.kx, 1e-5f);
        EXPECT_NEAR(capture->KY, c.ky, 1e-5f);
    }
}

TEST_F(RegionCaptureTest, DeviceOrientationSetsTheFlagsOfABackCamera) {
    auto* capture = MakePlane({{0.0f, 0.0f, 0.0f}});
    auto* orientation = plane_->AddComponent<DeviceOrientation>();
    // The order of the rows matters: the last one expects the flags that PortraitUpsideDown left
    // behind.
    const struct {
        ScreenOrientation screen;
        bool flipX, flipY, rotate;
    } cases[] = {
        {ScreenOrientation::LandscapeRight, true, false, false},
        {ScreenOrientation::LandscapeLeft, false, true, false},
        {ScreenOrientation::Portrait, true, true, true},
        {ScreenOrientation::PortraitUpsideDown, false, false, true},
        {ScreenOrientation::AutoRotation, false, false, true},  // unchanged
    };
    for (const auto& c : cases) {
        engine::Screen::SetOrientation(c.screen);
        Frames(1);
        EXPECT_EQ(capture->FlipX, c.flipX);
        EXPECT_EQ(capture->FlipY, c.flipY);
        EXPECT_EQ(capture->Rotate90, c.rotate);
        EXPECT_EQ(orientation->Orient, c.screen);
    }

    // A front camera keeps the flags it has, however the device turns.
    orientation->FrontCamera = true;
    // The flags still stand at false, false, true from the last row above. A back camera would
    // change them for both of these orientations.
    for (auto screen : {ScreenOrientation::LandscapeRight, ScreenOrientation::Portrait}) {
        engine::Screen::SetOrientation(screen);
        Frames(1);
        EXPECT_FALSE(capture->FlipX);
        EXPECT_FALSE(capture->FlipY);
        EXPECT_TRUE(capture->Rotate90);
    }
}

TEST_F(RegionCaptureTest, RenderTextureFollowsThePlaneProportions) {
    // The longer of the x and z scales gets 512 pixels and the other its share, with the fraction
    // cut: 512 * 0.3 / 0.7 = 219.4 gives 219. The y scale plays no part.
    const struct {
        glm::vec3 scale;
        int width, height;
    } cases[] = {
        {{1.0f, 1.0f, 0.5f}, 512, 256},
        {{0.5f, 1.0f, 1.0f}, 256, 512},
        {{0.3f, 1.0f, 0.7f}, 219, 512},
        {{0.1f, 0.1f, 0.1f}, 512, 512},
    };
    for (const auto& c : cases) {
        auto* plane = engine::GameObject::Create("Plane");
        plane->SetLayer(8);
        plane->Transform()->SetLocalScale(c.scale);
        auto* cameraObject = engine::GameObject::Create("RenderCamera", plane);
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        auto* capture = cameraObject->AddComponent<RenderTextureCamera>();
        Frames(1);
        ASSERT_TRUE(capture->CameraOutputTexture);
        EXPECT_EQ(capture->CameraOutputTexture->Width(), c.width);
        EXPECT_EQ(capture->CameraOutputTexture->Height(), c.height);
        // The camera draws just the plane's layer, and its own object, created without a layer,
        // takes over the parent's.
        EXPECT_EQ(camera->CullingMask(), 1 << 8);
        EXPECT_EQ(cameraObject->Layer(), 8);
        // Shared ownership keeps the texture object alive after the camera is gone, so its release
        // can still be seen.
        const auto target = capture->CameraOutputTexture;
        engine::Object::Destroy(plane);
        Frames(1);
        EXPECT_FALSE(target->IsCreated()) << "released with its camera";
    }
}

TEST_F(RegionCaptureTest, ScreenTextureIsTheImageRenderedInTheSameFrame) {
    auto* plane = engine::GameObject::Create("Plane");
    plane->Transform()->SetLocalScale({1.0f, 1.0f, 0.5f});
    auto* camera = engine::GameObject::Create("RenderCamera", plane)->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    auto* capture = camera->GameObject()->AddComponent<RenderTextureCamera>();
    // Leaves a red image in the render texture, so a capture that read the previous frame would
    // show red instead of green.
    Frames(2);

    camera->SetBackgroundColor(engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    std::vector<std::shared_ptr<engine::Texture2D>> got;
    // Two requests before the same frame: both must be answered, each with a texture of its own.
    capture->TakeScreenTexture([&](std::shared_ptr<engine::Texture2D> t) { got.push_back(std::move(t)); });
    capture->TakeScreenTexture([&](std::shared_ptr<engine::Texture2D> t) { got.push_back(std::move(t)); });
    Frames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);
    for (const auto& texture : got) {
        EXPECT_EQ(texture->Width(), 512);
        EXPECT_EQ(texture->Height(), 256);
        EXPECT_EQ(texture->Format(), engine::TextureFormat::RGB24);
        EXPECT_FALSE(texture->HasMipChain());
        const engine::Color32 c = texture->GetPixels32()[0];
        EXPECT_EQ(c.r, 0);
        EXPECT_EQ(c.g, 255);
    }

    // A pending capture of a camera that goes never calls back.
    capture->TakeScreenTexture([&](std::shared_ptr<engine::Texture2D> t) { got.push_back(std::move(t)); });
    // The camera is a child of the plane and goes with it, before a frame could answer the
    // request.
    engine::Object::Destroy(plane);
    Frames(2);
    EXPECT_EQ(got.size(), 2u);
}

}  // namespace
