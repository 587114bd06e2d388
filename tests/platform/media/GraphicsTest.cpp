/*
 * Checks the blit from a texture to a render target and the life of such targets. Blit samples the
 * source at the target's pixel centres with the source's own filter mode, and leaves the target
 * active. Temporary targets have to be given back by hand before they are reused, and a released
 * target is built again, cleared, at its next use. Pixel lists run from the bottom row up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Graphics.h"
#include "platform/engine/Texture2D.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Color32;
using platform::engine::FilterMode;
using platform::engine::Graphics;
using platform::engine::RenderTexture;
using platform::engine::Texture2D;
using platform::engine::TextureFormat;

class GraphicsTest : public testsupport::FrameTest {};

std::vector<std::uint8_t> Reds(const RenderTexture& target) {
    std::vector<std::uint8_t> reds;
    for (const Color32& c : target.Pixels()) reds.push_back(c.r);
    return reds;
}

TEST_F(GraphicsTest, BlitScalesWithTheSourcesFilterModeAndClampsAtItsEdges) {
    // One row: black then white. Under Repeat addressing a bilinear edge would blend the far side in.
    Texture2D source(2, 1, TextureFormat::RGBA32, false);
    source.SetPixels32(std::vector<Color32>{{0, 0, 0}, {255, 255, 255}});
    auto target = std::make_shared<RenderTexture>(4, 1, 0);

    Graphics::Blit(source, target);
    // The target centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp
    // to black and white; the inner two mix to 0.25 x 255 = 64 and 0.75 x 255 = 191.
    EXPECT_EQ(Reds(*target), (std::vector<std::uint8_t>{0, 64, 191, 255}));
    EXPECT_EQ(RenderTexture::Active(), target);

    source.SetFilterMode(FilterMode::Point);
    Graphics::Blit(source, target);
    EXPECT_EQ(Reds(*target), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST_F(GraphicsTest, BlitDownscalesAWholePictureUpright) {
    // 4 x 2 source, quadrants by row: the bottom row reads 10, the top row 200.
    Texture2D source(4, 2, TextureFormat::RGB24, false);
    source.SetFilterMode(FilterMode::Point);
    source.SetPixels32(std::vector<Color32>{
        {10, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 0, 0}, {200, 0, 0}, {200, 0, 0}, {220, 0, 0}, {220, 0, 0}});
    auto target = std::make_shared<RenderTexture>(2, 2, 0);
    Graphics::Blit(source, target);
    // The target centres land on source columns 1 and 3, which gives 10 and 20 in the bottom row
    // and 200 and 220 in the top one.
    EXPECT_EQ(Reds(*target), (std::vector<std::uint8_t>{10, 20, 200, 220}));
}

TEST_F(GraphicsTest, TemporaryTargetsAreReusedOnlyOnceGivenBack) {
    auto a = RenderTexture::GetTemporary(8, 8);
    auto b = RenderTexture::GetTemporary(8, 8);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8), a);
    EXPECT_NE(RenderTexture::GetTemporary(8, 8, 24), a);  // another depth is another kind
}

TEST_F(GraphicsTest, AReleasedTargetComesBackClearedWhenUsed) {
    RenderTexture target(2, 2, 16);
    target.Clear(platform::engine::Color::White(), 0.5f);
    target.Release();
    EXPECT_FALSE(target.IsCreated());
    // This read builds the target again, so it must come before the IsCreated check below. The
    // depth of 0.5 written earlier has given way to 1.
    EXPECT_EQ(target.GetTexel(1, 1), (Color32{0, 0, 0, 0}));
    EXPECT_TRUE(target.IsCreated());
    EXPECT_EQ(target.DepthBuffer().size(), 4u);
    EXPECT_FLOAT_EQ(target.DepthBuffer()[0], 1.0f);
}

}  // namespace
