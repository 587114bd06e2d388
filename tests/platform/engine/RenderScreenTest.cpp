/*
 * Runs scenes through the frame loop and checks the pixels that reach the screen buffer, both
 * directly and through screen captures. Screen size is set first, because the expected texels
 * depend on it, then a camera draws during the render phase and hooks of a later order or phase
 * add to the picture or read it. Results are checked after Frames returns, except in the last
 * test, which captures without running a frame.
 */
#include <memory>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Rasterizer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/ScreenCapture.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using namespace rendertest;
using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::engine::Rect;
using platform::engine::Screen;
using platform::engine::ScreenCapture;
using platform::engine::TextureFormat;

class RenderScreenTest : public RenderTest {};

TEST_F(RenderScreenTest, ScreenCamerasDrawIntoAScreenSizedBufferThatReadsBack) {
    Screen::SetSize(48, 32);
    GameObject* eye = GameObject::Create("Main Camera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->SetBackgroundColor(Color::Black());
    camera->SetOrthographic(true);
    // With a 48 x 32 screen the aspect is 1.5, so the view is 2 units high and 3 wide, which the
    // quad scaled to 3 x 2 fills to the edges.
    camera->SetOrthographicSize(1.0f);  // 2 units high over 32 pixels
    eye->Transform()->SetPosition({0, 0, -5});
    GameObject* quad = MakeMeshObject("Quad", Mesh::CreateQuad(), TexturedMaterial(QuadrantTexture()));
    quad->Transform()->SetLocalScale({3, 2, 1});  // the whole view

    std::shared_ptr<Texture2D> capture, screenshot;
    // The hook runs at the end of each frame, after the cameras have drawn. It stays registered,
    // so the second Frames call below replaces both textures with ones of the new size.
    FrameLoop::Get().Add(Phase::EndOfFrame, [&] {
        capture = ScreenCapture::CaptureScreenshotAsTexture();
        // The screenshot mode's way: no active render texture reads the screen.
        screenshot =
            std::make_shared<Texture2D>(Screen::Width(), Screen::Height(), TextureFormat::RGB24, false);
        screenshot->ReadPixels(
            Rect(0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())), 0, 0);
        screenshot->Apply();
    });
    Frames(1);
    ASSERT_TRUE(RenderTexture::BackBuffer());
    EXPECT_EQ(RenderTexture::BackBuffer()->Width(), 48);
    EXPECT_EQ(RenderTexture::BackBuffer()->Height(), 32);
    for (const auto& texture : {capture, screenshot}) {
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Width(), 48);
        EXPECT_EQ(texture->Height(), 32);
        EXPECT_EQ(texture->GetTexel(1, 1), kRed);
        EXPECT_EQ(texture->GetTexel(46, 1), kGreen);
        EXPECT_EQ(texture->GetTexel(1, 30), kBlue);
        EXPECT_EQ(texture->GetTexel(46, 30), kYellow);
    }
    EXPECT_EQ(capture->Format(), TextureFormat::RGBA32);
    EXPECT_FALSE(capture->HasMipChain());

    Screen::SetSize(20, 40);
    Frames(1);
    EXPECT_EQ(RenderTexture::BackBuffer()->Width(), 20) << "the buffer follows the screen";
    EXPECT_EQ(capture->Width(), 20);
    EXPECT_EQ(capture->Height(), 40);
    // 20 / 40 gives 0.5: the aspect follows the screen without being set on the camera.
    EXPECT_EQ(camera->Aspect(), 0.5f);
}

TEST_F(RenderScreenTest, OverlaysDrawnInALaterRenderHookLandOnTopOfTheCameras) {
    Screen::SetSize(32, 32);
    Camera* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->SetBackgroundColor(Color::Blue());
    // Opaque yellow; the half transparency comes from the tint's alpha of 0.5.
    auto badge = MakeTexture(2, 2, [](int, int) { return kYellow; });
    // As a screen-space UI would: textured pixels of the screen, blended, after every camera.
    FrameLoop::Get().Add(
        Phase::Render,
        [&] {
            platform::engine::Rasterizer overlay(platform::engine::RasterTarget::Of(*Camera::ScreenBuffer()));
            platform::engine::DrawState state;
            state.texture = badge.get();
            state.tint = Color(1, 1, 1, 0.5f);
            state.blend = platform::engine::BlendMode::Transparent;
            overlay.DrawQuad(Rect(0, 0, 16, 32), Rect(0, 0, 1, 1), state);
        },
        Camera::kRenderHookOrder + 1);
    // The second frame shows that the camera clears again: without that, half yellow would be
    // blended over the first frame's grey and the result would no longer be 128 in each channel.
    Frames(2);
    const auto screen = RenderTexture::BackBuffer();
    EXPECT_EQ(screen->GetTexel(4, 4), Color32(128, 128, 128, 255)) << "half yellow over the cleared blue";
    // The overlay spans x from 0 to 16, so x = 20 keeps the background.
    EXPECT_EQ(screen->GetTexel(20, 4), kBlue);
}

TEST_F(RenderScreenTest, CaptureBeforeAnythingWasDrawnIsBlackWithAWarning) {
    Screen::SetSize(8, 4);
    const auto capture = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_EQ(capture->Width(), 8);
    EXPECT_EQ(capture->Height(), 4);
    EXPECT_EQ(capture->GetTexel(3, 2), Color32(0, 0, 0, 255));
    EXPECT_TRUE(log.Contains("nothing has been drawn to the screen"));
}

}  // namespace
