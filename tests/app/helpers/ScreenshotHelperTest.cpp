/*
 * Checks scaling, cropping, merging and capturing of pictures on small images whose results can be
 * worked out by hand. The picture operations return a new texture at once, and their tests compare
 * single texels, with row 0 at the bottom. Captures are different: a request only registers a
 * callback, and the picture arrives when the next frame is rendered. Those tests therefore look
 * before the frame, after it and again later, to prove that the callback comes on time and only
 * once.
 */
#include <gtest/gtest.h>

#include "app/helpers/ScreenshotHelper.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Color;
using platform::engine::Color32;
using platform::engine::FilterMode;
using platform::engine::RenderTexture;
using platform::engine::Texture2D;
using platform::engine::TextureFormat;
using zorp::Project::Helper::ScreenshotHelper;
using Filter = ScreenshotHelper::ImageFilterMode;

class ScreenshotHelperTest : public testsupport::FrameTest {};

// Four distinct corners and a grey body: a flip, a rotation or a crop puts a wrong colour in at
// least one checked place.
constexpr Color32 kLowerLeft{255, 0, 0, 255}, kLowerRight{0, 255, 0, 255}, kUpperLeft{0, 0, 255, 255},
    kUpperRight{255, 255, 0, 255}, kBody{128, 128, 128, 255};

// A picture whose four corner blocks (of `block` pixels) carry their own colours.
std::shared_ptr<Texture2D> Corners(int width, int height, int block) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24, false);
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * height, kBody);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row 0 is the lowest, so small y means the lower corners.
            const bool left = x < block, right = x >= width - block, low = y < block,
                       high = y >= height - block;
            Color32& p = pixels[static_cast<std::size_t>(y) * width + x];
            if (low && left) p = kLowerLeft;
            if (low && right) p = kLowerRight;
            if (high && left) p = kUpperLeft;
            if (high && right) p = kUpperRight;
        }
    }
    texture->SetPixels32(pixels);
    return texture;
}

// Reads the outermost texels and the centre. The outermost ones are the first to go when a picture
// is cropped.
void ExpectCorners(const Texture2D& t) {
    EXPECT_EQ(t.GetTexel(0, 0), kLowerLeft);
    EXPECT_EQ(t.GetTexel(t.Width() - 1, 0), kLowerRight);
    EXPECT_EQ(t.GetTexel(0, t.Height() - 1), kUpperLeft);
    EXPECT_EQ(t.GetTexel(t.Width() - 1, t.Height() - 1), kUpperRight);
    EXPECT_EQ(t.GetTexel(t.Width() / 2, t.Height() / 2), kBody);
}

TEST_F(ScreenshotHelperTest, ResizeStretchesTheWholePictureAndLeavesTheSourcePointFiltered) {
    struct Case {
        int fromW, fromH, toW, toH;
    };
    // A halving in proportion, a squeeze of the width alone, and an enlargement that changes the
    // proportions.
    const Case cases[] = {{2048, 1536, 1024, 768}, {400, 100, 100, 100}, {300, 200, 1024, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH));
        // Blocks of 8 pixels survive the strongest reduction: 400 to 100 leaves 2 texels per
        // block, so a corner texel does not mix with the body.
        auto source = Corners(c.fromW, c.fromH, 8);
        auto resized = ScreenshotHelper::Resize(*source, c.toW, c.toH);
        ASSERT_EQ(resized->Width(), c.toW);
        ASSERT_EQ(resized->Height(), c.toH);
        EXPECT_EQ(resized->Format(), TextureFormat::RGBA32);
        EXPECT_TRUE(resized->HasMipChain());
        ExpectCorners(*resized);  // nothing is cropped, nothing is flipped
        // A lasting side effect on the source: its filter mode stays at Point after the call.
        EXPECT_EQ(source->GetFilterMode(), FilterMode::Point);
        // No render target may stay active, or later drawing and reading would go to the wrong
        // place.
        EXPECT_EQ(RenderTexture::Active(), nullptr);
    }
}

TEST_F(ScreenshotHelperTest, MergeLaysTheOverlayOverTheUpperRightCornerByItsOwnTexels) {
    Texture2D background(4, 3, TextureFormat::RGBA32, false);
    background.SetPixels32(std::vector<Color32>(12, Color32{100, 100, 100, 255}));
    Texture2D overlay(2, 2, TextureFormat::RGBA32, false);
    // Premultiplied texels, bottom row first: opaque red, clear, half-strength blue, opaque white.
    overlay.SetPixels32(
        std::vector<Color32>{{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 128, 128}, {255, 255, 255, 255}});
    // The result has the size of the background. The overlay starts at (4 - 2, 3 - 2) = (2, 1) and
    // covers columns 2 and 3 of rows 1 and 2.
    auto merged = ScreenshotHelper::MergeTextures(background, overlay);
    ASSERT_EQ(merged->Width(), 4);
    ASSERT_EQ(merged->Height(), 3);
    EXPECT_EQ(merged->GetTexel(2, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(merged->GetTexel(3, 1), (Color32{100, 100, 100, 255}));
    // Premultiplied blending adds the overlay to the background scaled by 1 - alpha: 100 x (1 -
    // 128 / 255) is about 50, and blue becomes 128 + 50 = 178.
    EXPECT_EQ(merged->GetTexel(2, 2), (Color32{50, 50, 178, 255}));
    EXPECT_EQ(merged->GetTexel(3, 2), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(merged->GetTexel(0, 0), (Color32{100, 100, 100, 255}));  // outside the overlay
    EXPECT_EQ(merged->GetTexel(1, 2), (Color32{100, 100, 100, 255}));
}

TEST_F(ScreenshotHelperTest, ResizeTextureSamplesByItsFilter) {
    // Two equal rows of 0, 100, 200, 250 (red channel), scaled on the CPU.
    Texture2D row(4, 2, TextureFormat::RGBA32, false);
    std::vector<Color32> pixels;
    for (int y = 0; y < 2; ++y)
        for (std::uint8_t red : {0, 100, 200, 250}) pixels.push_back({red, 0, 0});
    row.SetPixels32(pixels);
    struct Case {
        Filter filter;
        float scale;
        std::vector<std::uint8_t> reds;
    };
    // Output column x reads source position x / scale. In the bilinear row, column 5 lies at 2.5
    // and gives (200 + 250) / 2 = 225, while column 7 lies at 3.5 and has no right neighbour. In
    // the average row the second column gives (100 + 200) / 2 = 150.
    const Case cases[] = {
        {Filter::Nearest, 0.5f, {0, 200}},                              // source x 0 and 2
        {Filter::Nearest, 2.0f, {0, 0, 100, 200, 200, 200, 250, 250}},  // x 0.5 -> 0, 1.5 -> 2 (ties to even)
        {Filter::Biliner, 2.0f, {0, 50, 100, 150, 200, 225, 250, 250}},  // the last column stays on the edge
        {Filter::Average, 0.5f, {0, 150}},                               // source columns [0, 1), then [1, 3)
    };
    for (const auto& c : cases) {
        auto out = ScreenshotHelper::ResizeTexture(row, c.filter, c.scale);
        // Width follows from the scale: 4 x 0.5 = 2 and 4 x 2 = 8. A mismatch ends the test before
        // the texels are read.
        ASSERT_EQ(out->Width(), static_cast<int>(c.reds.size()));
        EXPECT_EQ(out->Format(), TextureFormat::RGBA32);
        EXPECT_FALSE(out->HasMipChain());
        std::vector<std::uint8_t> reds;
        // One row is enough, because both source rows are equal.
        for (int x = 0; x < out->Width(); ++x) reds.push_back(out->GetTexel(x, 0).r);
        EXPECT_EQ(reds, c.reds) << static_cast<int>(c.filter) << " x" << c.scale;
    }
    // Sizes round half to even: 10 x 0.25 = 2.5 gives 2, 14 x 0.25 = 3.5 gives 4.
    EXPECT_EQ(ScreenshotHelper::ResizeTexture(Texture2D(10, 14), Filter::Nearest, 0.25f)->Width(), 2);
    EXPECT_EQ(ScreenshotHelper::ResizeTexture(Texture2D(10, 14), Filter::Nearest, 0.25f)->Height(), 4);
}

TEST_F(ScreenshotHelperTest, ResampleAndCropKeepsTheCentreInTheTargetsProportions) {
    // 8 x 2 source, columns 0..7 with red = 10 x column: a 2 x 2 target keeps columns 3 and 4.
    Texture2D wide(8, 2, TextureFormat::RGBA32, false);
    std::vector<Color32> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back({static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(y * 90), 0});
    wide.SetPixels32(pixels);
    // The heights match, so the factor is 1 and the spare width is split: (8 - 2) / 2 = 3 columns
    // go on each side.
    auto square = ScreenshotHelper::ResampleAndCrop(wide, 2, 2);
    ASSERT_EQ(square->Width(), 2);
    EXPECT_EQ(square->GetTexel(0, 0).r, 30);
    EXPECT_EQ(square->GetTexel(1, 0).r, 40);
    // Green marks the upper source row, so this also shows that the rows are not turned over.
    EXPECT_EQ(square->GetTexel(0, 1).g, 90);

    // A tall source crops top and bottom; halfway samples blend and truncate.
    Texture2D tall(2, 8, TextureFormat::RGBA32, false);
    pixels.clear();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 2; ++x) pixels.push_back({static_cast<std::uint8_t>(15 * y), 0, 0});
    tall.SetPixels32(pixels);
    // The width sets the factor, 4 / 2 = 2, so two output rows take up just one source row's
    // height and the second one falls between rows 3 and 4.
    auto wider = ScreenshotHelper::ResampleAndCrop(tall, 4, 2);  // keeps source rows 3..3.5 at factor 2
    EXPECT_EQ(wider->GetTexel(0, 0).r, 45);
    EXPECT_EQ(wider->GetTexel(0, 1).r, 52);  // 45 + 0.5 x 15 = 52.5, truncated
}

TEST_F(ScreenshotHelperTest, AScreenshotReadsTheWholeScreenAtTheEndOfTheFrame) {
    // The screen size and the back buffer below have to agree, since the capture is expected to
    // cover both fully.
    platform::engine::Screen::SetSize(40, 30);
    auto screen = std::make_shared<RenderTexture>(40, 30, 24);
    RenderTexture::SetBackBuffer(screen);
    // Blue is the state before the frame and red what the frame draws. A capture taken too early
    // would come out blue.
    screen->Clear(Color::Blue());
    std::vector<std::shared_ptr<Texture2D>> shots;
    platform::engine::FrameLoop::Get().Add(platform::engine::Phase::Render,
                                           [&] { screen->Clear(Color::Red()); });
    // Both requests are made before the frame and must be served by the same one, in the order
    // they were made.
    ScreenshotHelper::TakeScreenshot([&](auto t) { shots.push_back(t); });
    ScreenshotHelper::TakeScreenshot(20, [&](auto t) { shots.push_back(t); });
    EXPECT_TRUE(shots.empty());
    Frames(1);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->Width(), 40);
    EXPECT_EQ(shots[0]->Format(), TextureFormat::RGB24);
    EXPECT_EQ(shots[0]->GetTexel(39, 29), (Color32{255, 0, 0, 255}));  // what was drawn in that frame
    EXPECT_EQ(shots[1]->Width(), 20);  // the longer side scaled to the maximum
    // Scaled by 20 / 40 = 0.5, so the height is 30 x 0.5 = 15.
    EXPECT_EQ(shots[1]->Height(), 15);
    Frames(2);
    EXPECT_EQ(shots.size(), 2u);  // once
}

TEST_F(ScreenshotHelperTest, ACameraCaptureRendersThatCameraAloneAndPutsItBack) {
    platform::engine::Screen::SetSize(40, 30);
    auto* eye = platform::engine::GameObject::Create("Eye")->AddComponent<platform::engine::Camera>();
    eye->SetClearFlags(platform::engine::CameraClearFlags::SolidColor);
    // The scene is otherwise empty, so the background colour alone proves that this camera drew
    // the picture.
    eye->SetBackgroundColor(Color::Green());
    std::vector<std::shared_ptr<Texture2D>> shots;
    ScreenshotHelper::TakeScreenshot(
        *eye, [&](auto t) { shots.push_back(t); }, TextureFormat::RGBA32);
    // A single size with a camera gives a square, whatever the screen's proportions: 16 x 16 from
    // a 40 x 30 screen. Without a format argument the picture is RGB24.
    ScreenshotHelper::TakeScreenshot(16, *eye, [&](auto t) { shots.push_back(t); });
    // A helper object exists in the scene while captures are pending. It must be gone at the end
    // of the test, or captures would pile up objects.
    EXPECT_NE(platform::engine::GameObject::Find(ScreenshotHelper::CameraScreenshot::kObjectName), nullptr);
    Frames(1);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->Width(), 40);
    EXPECT_EQ(shots[0]->Height(), 30);
    EXPECT_EQ(shots[0]->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(shots[0]->GetTexel(5, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(shots[1]->Width(), 16);
    EXPECT_EQ(shots[1]->Height(), 16);
    EXPECT_EQ(shots[1]->Format(), TextureFormat::RGB24);
    // The capture redirects the camera to a texture; left in place, the camera would stop drawing
    // to the screen.
    EXPECT_EQ(eye->TargetTexture(), nullptr) << "the camera draws into the screen again";
    Frames(2);
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_EQ(platform::engine::GameObject::Find(ScreenshotHelper::CameraScreenshot::kObjectName), nullptr);
}

}  // namespace
