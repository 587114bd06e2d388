/*
 * Checks the sprite made from a texture: it refers to the same texture object, covers its full
 * rectangle, and measures pixels divided by 100, so 1024 x 768 becomes 10.24 x 7.68 units around
 * the origin.
 */
#include <gtest/gtest.h>

#include "app/helpers/TextureExtensions.h"

namespace {

using zorp::Project::Helper::TextureExtensions;

TEST(TextureExtensionsTest, ASpriteCoversTheWholeTextureAtAHundredPixelsAUnitCentredOnItsPivot) {
    auto texture = std::make_shared<platform::engine::Texture2D>(1024, 768);
    auto sprite = TextureExtensions::ToSprite(texture);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(sprite->GetRect(), platform::engine::Rect(0, 0, 1024, 768));
    EXPECT_FLOAT_EQ(sprite->BoundsSize().x, 10.24f);
    EXPECT_FLOAT_EQ(sprite->BoundsSize().y, 7.68f);
    EXPECT_FLOAT_EQ(sprite->BoundsCenter().x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->BoundsCenter().y, 0.0f);
    EXPECT_FLOAT_EQ(sprite->PixelsPerUnit(), 100.0f);
}

}  // namespace
