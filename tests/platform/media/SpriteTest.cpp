/*
 * Checks how Sprite turns a pixel rect, a pivot and a pixels-per-unit value into bounds and
 * texture coordinates, and which arguments Create refuses.
 */
#include <gtest/gtest.h>

#include "platform/engine/Sprite.h"

namespace {

using platform::engine::Rect;
using platform::engine::Sprite;
using platform::engine::Texture2D;

TEST(SpriteTest, BoundsAreTheRectInUnitsPlacedByThePivot) {
    auto texture = std::make_shared<Texture2D>(200, 100);
    struct Case {
        Rect rect;
        glm::vec2 pivot;
        float ppu;
        glm::vec2 size, center;
    };
    // The size is the rect divided by ppu, and the centre is (0.5 - pivot) * size. In the third
    // case 100 x 80 pixels at 50 give 2 x 1.6, and a pivot of (1, 0.5) puts the centre at (-1, 0).
    const Case cases[] = {
        {Rect(0, 0, 200, 100), {0.5f, 0.5f}, 100.0f, {2.0f, 1.0f}, {0.0f, 0.0f}},
        {Rect(0, 0, 200, 100), {0.0f, 0.0f}, 100.0f, {2.0f, 1.0f}, {1.0f, 0.5f}},
        {Rect(50, 20, 100, 80), {1.0f, 0.5f}, 50.0f, {2.0f, 1.6f}, {-1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        auto sprite = Sprite::Create(texture, c.rect, c.pivot, c.ppu);
        EXPECT_FLOAT_EQ(sprite->BoundsSize().x, c.size.x);
        EXPECT_FLOAT_EQ(sprite->BoundsSize().y, c.size.y);
        EXPECT_FLOAT_EQ(sprite->BoundsCenter().x, c.center.x);
        EXPECT_FLOAT_EQ(sprite->BoundsCenter().y, c.center.y);
        EXPECT_EQ(sprite->GetTexture(), texture);
    }
    auto part = Sprite::Create(texture, Rect(50, 20, 100, 80));
    // 50 / 200 = 0.25 on the left, and (20 + 80) / 100 = 1 at the top.
    EXPECT_FLOAT_EQ(part->UvMin().x, 0.25f);
    EXPECT_FLOAT_EQ(part->UvMax().y, 1.0f);
}

TEST(SpriteTest, CreateRefusesARectOutsideTheTextureOrNoTexture) {
    auto texture = std::make_shared<Texture2D>(10, 10);
    // The rect ends at x = 5 + 10 = 15, past the width of 10.
    EXPECT_THROW(Sprite::Create(texture, Rect(5, 0, 10, 10)), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 0, 10)), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(nullptr, Rect(0, 0, 1, 1)), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 1, 1), {0.5f, 0.5f}, 0.0f), std::invalid_argument);
}

}  // namespace
