/*
 * Draws small scenes into 64 x 64 targets and probes single pixels to pin down which surface wins:
 * by depth for opaque meshes, by blending and sorting order for sprites. The fixture's
 * orthographic camera and Pixel agree on one scale, so a probe can be written in world units.
 * Tests that loop over cases build a camera and objects for each pass and destroy them immediately
 * afterwards, so that no pass sees the leftovers of the one before.
 */
#include <string>
#include <vector>

#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteRenderer.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using namespace rendertest;
using platform::engine::Object;
using platform::engine::Rect;
using platform::engine::Sprite;
using platform::engine::SpriteDrawMode;
using platform::engine::SpriteRenderer;

class RenderSortingTest : public RenderTest {
protected:
    // An orthographic camera looking along +Z at 16 pixels a unit, the view 4 x 4 units around the origin.
    Camera* OrthoCamera() {
        Camera* camera = MakeCamera("Eye", 64, 64, {0, 0, -10});
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        return camera;
    }
    // Holds only for the view of OrthoCamera: 64 pixels over 4 units give 16 a unit, and the world
    // origin lands on pixel 32. For example (-0.5, 1) becomes (24, 48). Depth plays no part, as
    // the projection is orthographic.
    static glm::vec2 Pixel(glm::vec2 world) { return world * 16.0f + glm::vec2(32.0f); }

    static std::shared_ptr<Material> Solid(Color32 c) {
        return TexturedMaterial(MakeTexture(1, 1, [c](int, int) { return c; }));
    }
    // A sprite of a 64 x 64 texture at 32 pixels a unit: 2 x 2 units, pivot in the middle.
    static SpriteRenderer* MakeSprite(const std::string& name, std::shared_ptr<Texture2D> texture,
                                      glm::vec3 at) {
        GameObject* object = GameObject::Create(name);
        object->Transform()->SetPosition(at);
        auto* renderer = object->AddComponent<SpriteRenderer>();
        // The rectangle is fixed at 64 x 64 texels, so callers pass textures of that size; 64 / 32
        // gives the 2 units.
        renderer->SetSprite(Sprite::Create(std::move(texture), Rect(0, 0, 64, 64), {0.5f, 0.5f}, 32.0f));
        return renderer;
    }
    static std::shared_ptr<Texture2D> White64() {
        return MakeTexture(64, 64, [](int, int) { return Color32(255, 255, 255); });
    }
};

// The turned quad's plane leaves the flat one along x = 0: at x = 0.6 it lies at z = 5 - 0.6 * tan
// 60, about 3.96, and at x = -0.6 at about 6.04. Neither quad is in front as a whole, so no
// drawing order of whole objects gives both expected colours; the test has to be made per pixel.
TEST_F(RenderSortingTest, TheDepthBufferKeepsTheNearerSurfaceAtEveryPixel) {
    // Two quads through one another: the turned one is nearer on the right, farther on the left.
    for (bool turnedFirst : {false, true}) {
        SCOPED_TRACE(turnedFirst ? "turned quad made first" : "flat quad made first");
        Camera* camera = MakeCamera("Eye", 64, 64);
        std::vector<GameObject*> made;
        const auto flat = [&] {
            made.push_back(MakeMeshObject("Flat", Mesh::CreateQuad(), Solid(kRed), {0, 0, 5}));
        };
        const auto turned = [&] {
            made.push_back(MakeMeshObject("Turned", Mesh::CreateQuad(), Solid(kBlue), {0, 0, 5}));
            made.back()->Transform()->SetEulerAngles({0, 60, 0});
        };
        // Both creation orders are tried so that the result can't rest on which quad happens to be
        // drawn first.
        if (turnedFirst)
            turned(), flat();
        else
            flat(), turned();
        // Turned by 60 degrees, a quad 4 units wide still reaches from x = -1 to 1, so the probes
        // at 0.6 and -0.6 meet both quads.
        for (GameObject* o : made) o->Transform()->SetLocalScale({4, 4, 1});
        Frames(1);
        const RenderTexture& target = *camera->TargetTexture();
        EXPECT_EQ(PixelAt(target, camera->WorldToScreenPoint({0.6f, 0.5f, 5})), kBlue) << "right";
        EXPECT_EQ(PixelAt(target, camera->WorldToScreenPoint({-0.6f, 0.5f, 5})), kRed) << "left";
        Object::DestroyImmediate(camera->GameObject());
        for (GameObject* o : made) Object::DestroyImmediate(o);
    }
}

// Three depths are in play: the front sprite at z = 4, the opaque wall at 5 and the other sprite
// at 6. The sprites straddle the wall's right edge at x = 0, so each is probed once over the wall
// and once beside it. Half white over red keeps red at 255 and lifts the other channels to 127.5,
// rounded to 128.
TEST_F(RenderSortingTest, TransparentSpritesBlendOverWhatIsBehindAndHideBehindNearerSurfaces) {
    Camera* camera = OrthoCamera();
    GameObject* wall = MakeMeshObject("Wall", Mesh::CreateQuad(), Solid(kRed), {-1, 0, 5});
    wall->Transform()->SetLocalScale({2, 4, 1});  // the left half of the view
    SpriteRenderer* front = MakeSprite("Front", White64(), {0, 1, 4});
    front->SetColor(Color(1, 1, 1, 0.5f));
    SpriteRenderer* behind = MakeSprite("Behind", White64(), {0, -1, 6});
    behind->SetColor(Color(0, 1, 0, 1));
    Frames(1);
    const RenderTexture& target = *camera->TargetTexture();
    EXPECT_EQ(PixelAt(target, Pixel({-0.5f, 1.0f})), Color32(255, 128, 128, 255)) << "half white over red";
    EXPECT_EQ(PixelAt(target, Pixel({0.5f, 1.0f})), Color32(128, 128, 128, 255)) << "half white over black";
    EXPECT_EQ(PixelAt(target, Pixel({-0.5f, -1.0f})), kRed) << "behind the wall";
    EXPECT_EQ(PixelAt(target, Pixel({0.5f, -1.0f})), kGreen) << "beside the wall";
}

TEST_F(RenderSortingTest, SortingOrderComesBeforeDistanceAmongTransparentDraws) {
    struct Case {
        int nearOrder, farOrder;
        Color32 seen;
    };
    // With equal orders the farther sprite is drawn first and the nearer green one covers it. In
    // the second case the far sprite has the higher order, is drawn last and shows red although it
    // is farther away, which also means the near sprite must not block it through the depth
    // buffer. In the third the higher order and the shorter distance agree.
    const Case cases[] = {{0, 0, kGreen}, {0, 1, kRed}, {2, 1, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nearOrder) + " / " + std::to_string(c.farOrder));
        Camera* camera = OrthoCamera();
        SpriteRenderer* farSprite = MakeSprite("Far", White64(), {0, 0, 6});
        farSprite->SetColor(Color::Red());
        farSprite->SetSortingOrder(c.farOrder);
        SpriteRenderer* nearSprite = MakeSprite("Near", White64(), {0, 0, 4});
        nearSprite->SetColor(Color::Green());
        nearSprite->SetSortingOrder(c.nearOrder);
        Frames(1);
        // Texel (32, 32) is the world origin, where both sprites are centred; both are fully
        // opaque, so the one drawn last is seen alone.
        EXPECT_EQ(camera->TargetTexture()->GetTexel(32, 32), c.seen);
        for (auto* r : {farSprite, nearSprite}) Object::DestroyImmediate(r->GameObject());
        Object::DestroyImmediate(camera->GameObject());
    }
}

TEST_F(RenderSortingTest, SpritesFlipAboutTheirPivotAndFillTheirSizeWhenSlicedOrTiled) {
    struct Case {
        const char* what;
        bool flipX, flipY;
        SpriteDrawMode mode;
        glm::vec2 size;
        glm::vec2 probe;  // a point in world units
        Color32 seen;
    };
    // The texture is red at the lower left, green at the lower right, blue at the upper left and
    // yellow at the upper right. A 4 x 1 sliced sprite spans x from -2 to 2, so (-1.5, 0.2) falls
    // in its upper left. A 3 x 2 tiled one starts at x = -1.5 with a full 2-unit tile up to 0.5;
    // the second tile is cut at 1.5, so only its left half shows and x = 1 is red.
    const Case cases[] = {
        {"upright", false, false, SpriteDrawMode::Simple, {0, 0}, {-0.5f, -0.5f}, kRed},
        {"upright, upper right", false, false, SpriteDrawMode::Simple, {0, 0}, {0.5f, 0.5f}, kYellow},
        {"flipped in x", true, false, SpriteDrawMode::Simple, {0, 0}, {-0.5f, -0.5f}, kGreen},
        {"flipped in y", false, true, SpriteDrawMode::Simple, {0, 0}, {-0.5f, -0.5f}, kBlue},
        {"flipped both ways", true, true, SpriteDrawMode::Simple, {0, 0}, {-0.5f, -0.5f}, kYellow},
        {"simple ignores the size",
         false,
         false,
         SpriteDrawMode::Simple,
         {4, 1},
         {-1.5f, 0.2f},
         Color32(0, 0, 0)},
        {"sliced stretches", false, false, SpriteDrawMode::Sliced, {4, 1}, {-1.5f, 0.2f}, kBlue},
        {"sliced, outside", false, false, SpriteDrawMode::Sliced, {4, 1}, {0.0f, 0.7f}, Color32(0, 0, 0)},
        {"tiled, first tile", false, false, SpriteDrawMode::Tiled, {3, 2}, {0.0f, -0.5f}, kGreen},
        {"tiled, cut tile", false, false, SpriteDrawMode::Tiled, {3, 2}, {1.0f, -0.5f}, kRed},
        {"tiled, past the size",
         false,
         false,
         SpriteDrawMode::Tiled,
         {3, 2},
         {1.7f, -0.5f},
         Color32(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* camera = OrthoCamera();
        SpriteRenderer* sprite = MakeSprite("Sprite", QuadrantTexture(64), {0, 0, 0});
        sprite->SetFlipX(c.flipX);
        sprite->SetFlipY(c.flipY);
        sprite->SetDrawMode(c.mode);
        // A size of zero in the table means that none is set, which leaves the sprite's own size
        // in place.
        if (c.size.x > 0) sprite->SetSize(c.size);
        Frames(1);
        const Color32 seen = PixelAt(*camera->TargetTexture(), Pixel(c.probe));
        // Alpha is left out of the comparison, so what the cleared background holds there doesn't
        // matter.
        EXPECT_EQ(glm::ivec3(seen.r, seen.g, seen.b), glm::ivec3(c.seen.r, c.seen.g, c.seen.b));
        const auto bounds = sprite->Bounds();
        // Simple mode takes its extent from the sprite, 64 texels / 32 a unit = 2 units, even
        // where a size was set; the other modes take the size as it is.
        const glm::vec2 drawn = c.mode == SpriteDrawMode::Simple ? glm::vec2(2, 2) : c.size;
        EXPECT_NEAR(bounds.Size().x, drawn.x, 1e-5f);
        EXPECT_NEAR(bounds.Size().y, drawn.y, 1e-5f);
        Object::DestroyImmediate(sprite->GameObject());
        Object::DestroyImmediate(camera->GameObject());
    }
}

}  // namespace
