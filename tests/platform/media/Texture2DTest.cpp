/*
 * Checks the readable pixels of Texture2D: byte layout, wrap modes, bilinear sampling, colour
 * packing, resizing and copying from a render target. Rows are stored from the bottom up, so (0,
 * 0) comes first in the raw bytes and the top-right texel last. ReadPixels takes its source from
 * state shared by the whole process: the active RenderTexture, or the screen buffer when none is
 * active. Tests that use it therefore set that state first, and the fixture's log shows the
 * warnings and errors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture2D.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Color;
using platform::engine::Color32;
using platform::engine::Rect;
using platform::engine::RenderTexture;
using platform::engine::Texture2D;
using platform::engine::TextureFormat;
using platform::engine::TextureWrapMode;

class Texture2DTest : public testsupport::FrameTest {};

// The length of firstTexel also serves as the bytes per texel of the format, 3 or 4.
struct LayoutCase {
    TextureFormat format;
    std::vector<std::uint8_t> firstTexel;  // raw bytes of (0, 0) after setting it to (10, 20, 30, 40)
};

TEST_F(Texture2DTest, RawBytesStartWithTheBottomLeftTexelInTheFormatsChannelOrder) {
    const std::vector<LayoutCase> cases = {
        {TextureFormat::RGB24, {10, 20, 30}},
        {TextureFormat::RGBA32, {10, 20, 30, 40}},
        {TextureFormat::ARGB32, {40, 10, 20, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        Texture2D texture(3, 2, c.format, false);
        // The fill differs from both colours set later, so a write at the wrong offset would show.
        texture.SetPixels32(std::vector<Color32>(6, Color32{1, 2, 3, 4}));
        texture.SetPixel(0, 0, Color32{10, 20, 30, 40}.ToColor());
        // Taken once and read again after the second SetPixel, so the test relies on raw showing
        // later writes to the texture.
        const auto raw = texture.GetRawTextureData();
        ASSERT_EQ(raw.size(), 6u * c.firstTexel.size());
        EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.begin() + c.firstTexel.size()), c.firstTexel);
        // The top-right texel is the last one.
        texture.SetPixel(2, 1, Color32{50, 60, 70, 80}.ToColor());
        // Finds the red byte of the last texel. ARGB32 stores alpha first, so red is one byte
        // further: 24 - 4 + 1 = 21, against 18 - 3 = 15 for RGB24.
        EXPECT_EQ(raw[raw.size() - c.firstTexel.size() + (c.format == TextureFormat::ARGB32 ? 1 : 0)], 50);
        const Color32 back = Color32::From(texture.GetPixel(0, 0));
        // RGB24 has no room for alpha, so the 40 is lost and the texel reads back as opaque.
        EXPECT_EQ(back, (Color32{10, 20, 30,
                                 c.format == TextureFormat::RGB24 ? std::uint8_t{255} : std::uint8_t{40}}));
    }
}

TEST_F(Texture2DTest, OutOfRangeReadsFollowTheWrapModeAndOutOfRangeWritesAreIgnored) {
    Texture2D texture(2, 2, TextureFormat::RGBA32, false);
    // Red numbers the texels in storage order: 1 and 2 in the bottom row, 3 and 4 in the top row.
    texture.SetPixels32(std::vector<Color32>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    struct Case {
        TextureWrapMode wrap;
        int x, y;
        std::uint8_t red;
    };
    // With Repeat, x = -1 comes round to column 1 and y = 3 to row 1. With Clamp, each coordinate
    // stops at the nearest edge, so (5, 0) reads column 1 of row 0.
    const Case cases[] = {
        {TextureWrapMode::Repeat, 2, 0, 1},  {TextureWrapMode::Repeat, -1, 0, 2},
        {TextureWrapMode::Repeat, 0, 3, 3},  {TextureWrapMode::Clamp, 5, 0, 2},
        {TextureWrapMode::Clamp, -3, -3, 1}, {TextureWrapMode::Clamp, 9, 9, 4},
    };
    for (const auto& c : cases) {
        texture.SetWrapMode(c.wrap);
        EXPECT_EQ(Color32::From(texture.GetPixel(c.x, c.y)).r, c.red) << c.x << "," << c.y;
    }
    // Without a range check these writes would land on other texels: (2, 0) at index 0 * 2 + 2 = 2
    // and (-1, 1) at index 1 * 2 - 1 = 1. Those are the two checked below.
    texture.SetPixel(2, 0, Color::White());
    texture.SetPixel(-1, 1, Color::White());
    EXPECT_EQ(texture.GetPixels32()[1].r, 2);
    EXPECT_EQ(texture.GetPixels32()[2].r, 3);
}

TEST_F(Texture2DTest, BilinearSamplingHitsTexelCentresAndBlendsBetweenThem) {
    Texture2D texture(2, 2, TextureFormat::RGBA32, false);
    texture.SetWrapMode(TextureWrapMode::Clamp);
    // Bottom row black, top row white.
    texture.SetPixels32(std::vector<Color32>{{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}});
    // In a 2 x 2 texture the texel centres lie at 0.25 and 0.75, where a sample returns one texel
    // unmixed.
    EXPECT_FLOAT_EQ(texture.GetPixelBilinear(0.25f, 0.25f).r, 0.0f);
    EXPECT_FLOAT_EQ(texture.GetPixelBilinear(0.25f, 0.75f).r, 1.0f);
    EXPECT_FLOAT_EQ(texture.GetPixelBilinear(0.5f, 0.5f).r, 0.5f);
    // 0.375 * 2 - 0.5 = 0.25, a quarter of the way from the black row to the white one.
    EXPECT_FLOAT_EQ(texture.GetPixelBilinear(0.75f, 0.375f).r, 0.25f);
    EXPECT_FLOAT_EQ(texture.GetPixelBilinear(0.5f, 0.0f).r, 0.0f);  // clamped below the bottom row
}

TEST_F(Texture2DTest, ColoursPackRoundedAndClampedAndWholeImageSettersCheckTheirSize) {
    Texture2D texture(2, 1, TextureFormat::RGBA32, false);
    // 0.5 * 255 = 127.5 rounds up to 128, 0.002 * 255 = 0.51 to 1, and 0.998 * 255 = 254.49 down
    // to 254. 1.7 and -0.2 are clamped to 255 and 0.
    texture.SetPixels(std::vector<Color>{{0.5f, 1.7f, -0.2f, 0.999f}, {0.002f, 0.998f, 0.0f, 1.0f}});
    const auto px = texture.GetPixels32();
    EXPECT_EQ(px[0], (Color32{128, 255, 0, 255}));
    EXPECT_EQ(px[1], (Color32{1, 254, 0, 255}));
    // The texture has two texels, so these setters want exactly two colours, or 8 bytes of raw
    // RGBA32 data.
    EXPECT_THROW(texture.SetPixels(std::vector<Color>(3)), std::invalid_argument);
    EXPECT_THROW(texture.SetPixels32(std::vector<Color32>(1)), std::invalid_argument);
    EXPECT_THROW(texture.LoadRawTextureData(std::vector<std::uint8_t>(7)), std::invalid_argument);
}

TEST_F(Texture2DTest, ReinitializeChangesSizeAndFormatAndClearsTheContents) {
    Texture2D texture(4, 4, TextureFormat::RGBA32, true);
    // The chain is 4, 2, 1.
    EXPECT_EQ(texture.MipmapCount(), 3);
    texture.SetPixel(0, 0, Color::White());
    texture.Reinitialize(5, 3, TextureFormat::RGB24, false);
    EXPECT_EQ(texture.Width(), 5);
    EXPECT_EQ(texture.Height(), 3);
    // 5 * 3 texels of 3 bytes, with no padding at the row ends.
    EXPECT_EQ(texture.GetRawTextureData().size(), 45u);
    EXPECT_EQ(texture.MipmapCount(), 1);
    EXPECT_EQ(Color32::From(texture.GetPixel(0, 0)), (Color32{0, 0, 0, 255}));
    EXPECT_THROW(texture.Reinitialize(0, 3), std::invalid_argument);
}

TEST_F(Texture2DTest, ReadPixelsCopiesARectOfTheActiveTargetToTheGivenPlace) {
    auto target = std::make_shared<RenderTexture>(4, 4, 0);
    auto pixels = target->Pixels();
    // Each texel holds its own coordinates in red and green, so a copied colour tells where it
    // came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 4 + x] = Color32{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255};
    RenderTexture::SetActive(target);

    Texture2D texture(3, 3, TextureFormat::RGB24, false);
    // Source (1, 2) goes to (1, 0), so source (2, 3) goes to (2, 1).
    texture.ReadPixels(Rect(1, 2, 2, 2), 1, 0);
    EXPECT_EQ(texture.GetTexel(1, 0), (Color32{1, 2, 0, 255}));
    EXPECT_EQ(texture.GetTexel(2, 1), (Color32{2, 3, 0, 255}));
    EXPECT_EQ(texture.GetTexel(0, 0), (Color32{0, 0, 0, 255}));  // outside the copy: untouched
    EXPECT_FALSE(log.Contains("outside"));

    // Of the four texels asked for, only (3, 3) lies within the 4 x 4 target.
    texture.ReadPixels(Rect(3, 3, 2, 2), 0, 0);  // runs off the target: the part inside is copied
    EXPECT_EQ(texture.GetTexel(0, 0), (Color32{3, 3, 0, 255}));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Warning, "outside"));

    RenderTexture::SetActive(nullptr);
    Texture2D untouched(2, 2, TextureFormat::RGB24, false);
    untouched.ReadPixels(Rect(0, 0, 2, 2), 0, 0);  // headless: no screen buffer to read
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "ReadPixels"));
}

TEST_F(Texture2DTest, ReadPixelsWithoutAnActiveTargetReadsTheScreenBuffer) {
    auto screen = std::make_shared<RenderTexture>(2, 2, 24);
    screen->Clear(Color::Red());
    RenderTexture::SetBackBuffer(screen);
    Texture2D texture(2, 2, TextureFormat::RGB24, false);
    texture.ReadPixels(Rect(0, 0, 2, 2), 0, 0);
    EXPECT_EQ(texture.GetTexel(1, 1), (Color32{255, 0, 0, 255}));
    // A loop reset drops the screen buffer and the active target with every other global.
    RenderTexture::SetActive(screen);
    // Both the screen buffer and the active target are set here, so the null results below come
    // from Reset.
    platform::engine::FrameLoop::Get().Reset();
    EXPECT_EQ(RenderTexture::BackBuffer(), nullptr);
    EXPECT_EQ(RenderTexture::Active(), nullptr);
}

}  // namespace
