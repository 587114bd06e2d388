/*
 * Drives the triangle rasterizer and the texture sampler directly, without cameras or scene
 * objects, and compares the pixels with values worked out by hand. The drawing tests share a 64 x
 * 64 target that starts opaque black; those that loop over cases clear it again before each draw,
 * so no pixel of one case counts for the next. The sampler tests leave that target alone and read
 * single colours from tiny textures.
 */
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/engine/Rasterizer.h"
#include "platform/engine/TextureSampler.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using namespace rendertest;
using platform::engine::BlendMode;
using platform::engine::ClipVertex;
using platform::engine::CullMode;
using platform::engine::DrawState;
using platform::engine::FilterMode;
using platform::engine::Rasterizer;
using platform::engine::RasterTarget;
using platform::engine::Rect;
using platform::engine::ScreenVertex;
using platform::engine::TextureSampler;
using platform::engine::TextureWrapMode;

class RenderRasterizerTest : public RenderTest {
protected:
    // Must stay declared before the rasterizer, which is built from it: members are initialised in
    // the order of their declaration.
    RenderTexture target{64, 64, 0};
    Rasterizer rasterizer{RasterTarget::Of(target)};

    void SetUp() override {
        RenderTest::SetUp();
        rasterizer.Clear(true, Color::Black(), true);
    }

    // Counts the pixels that differ from the opaque black of the clear. Alpha is compared too, so
    // a draw in opaque black would not be counted.
    int Covered() const {
        int n = 0;
        for (Color32 c : target.Pixels()) n += c != Color32(0, 0, 0, 255);
        return n;
    }
};

TEST_F(RenderRasterizerTest, SharedEdgesAreDrawnExactlyOnce) {
    // A fan of thin triangles around an off-centre point, blended at half alpha over black: a pixel
    // drawn twice would read 191, a gap 0.
    const glm::vec2 centre(31.3f, 29.7f);
    const int n = 17;
    const float radius = 25.0f;
    std::vector<ScreenVertex> vertices{{centre, {0, 0}, Color::White()}};
    std::vector<int> indices;
    // Vertex 0 is the centre and rim point i has index i + 1, so step 1 adds the triangle 0, 2, 1.
    // The loop includes n, which puts the last rim point back on the first and closes the circle.
    for (int i = 0; i <= n; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / n;
        vertices.push_back(
            {centre + radius * glm::vec2(std::cos(angle), std::sin(angle)), {0, 0}, Color::White()});
        if (i > 0) indices.insert(indices.end(), {0, i + 1, i});
    }
    DrawState state;
    state.blend = BlendMode::Transparent;
    // One layer of white at half alpha over black is 127.5, stored as 128, the only value besides
    // 0 that the loop below accepts.
    state.tint = Color(1, 1, 1, 0.5f);
    rasterizer.DrawScreenTriangles(vertices, indices, state);

    // The outline is a polygon with 17 sides, and the middle of a side lies only 25 * cos(pi /
    // 17), about 24.57, from the centre. Taking off one more pixel leaves a circle that is surely
    // inside, where a black pixel can only be a gap. Beyond it both values are allowed.
    const float inner = radius * std::cos(3.14159265f / n) - 1.0f;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Color32 c = target.GetTexel(x, y);
            ASSERT_TRUE(c.r == 0 || c.r == 128) << "(" << x << ", " << y << ") reads " << int(c.r);
            if (glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre) < inner) {
                ASSERT_EQ(c.r, 128) << "hole at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(RenderRasterizerTest, CoversThePixelsWhoseCentresLieInside) {
    struct Case {
        float from, to;
        // First lit pixel and number of lit pixels along one axis; the quad is square, so the same
        // pair holds for x and y.
        int first, count;
    };
    // Left and bottom edges through a centre are in, right and top ones out.
    const Case cases[] = {{10.5f, 20.5f, 10, 10},
                          {10.2f, 20.7f, 10, 11},
                          {10.6f, 11.4f, 0, 0},
                          {-5.0f, 3.0f, 0, 3},
                          {60.0f, 90.0f, 60, 4}};
    // Pixel i has its centre at i + 0.5. The range 10.2..20.7 holds the centres 10.5 to 20.5,
    // hence 11 pixels from 10, while 10.6..11.4 lies between two centres and draws nothing. The
    // last two ranges stick out of the target: -5..3 keeps pixels 0 to 2 and 60..90 keeps 60 to
    // 63.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        rasterizer.Clear(true, Color::Black(), true);
        rasterizer.DrawQuad(Rect(c.from, c.from, c.to - c.from, c.to - c.from), Rect(0, 0, 1, 1),
                            DrawState{});
        EXPECT_EQ(Covered(), c.count * c.count);
        if (c.count > 0) {
            // The count alone would also accept a shifted square; two opposite corner pixels pin
            // its position.
            EXPECT_NE(target.GetTexel(c.first, c.first), Color32(0, 0, 0, 255));
            EXPECT_NE(target.GetTexel(c.first + c.count - 1, c.first + c.count - 1), Color32(0, 0, 0, 255));
        }
    }
}

TEST_F(RenderRasterizerTest, CullModesSkipTheRightFaces) {
    struct Case {
        CullMode cull;
        bool clockwise, drawn;
    };
    const Case cases[] = {{CullMode::Off, true, true},    {CullMode::Off, false, true},
                          {CullMode::Back, true, true},   {CullMode::Back, false, false},
                          {CullMode::Front, true, false}, {CullMode::Front, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.cull)) +
                     (c.clockwise ? " clockwise" : " counter-clockwise"));
        rasterizer.Clear(true, Color::Black(), true);
        const ScreenVertex vertices[] = {{{4, 4}}, {{4, 60}}, {{60, 4}}};  // clockwise with y up
        // Both orders use the same three corners. Swapping the last two reverses the winding and
        // nothing else, so a difference in coverage comes from the cull mode.
        const int clockwise[] = {0, 1, 2}, counter[] = {0, 2, 1};
        DrawState state;
        state.cull = c.cull;
        rasterizer.DrawScreenTriangles(vertices, c.clockwise ? clockwise : counter, state);
        EXPECT_EQ(Covered() > 0, c.drawn);
    }
}

TEST_F(RenderRasterizerTest, ClipsTrianglesThatReachBehindTheEye) {
    // A floor from 5 units behind the eye to 50 in front, one unit below it.
    const glm::mat4 projection = glm::perspectiveRH_NO(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
    // The eye looks along negative z, so the corners at z 5 are behind it and get a clip-space w
    // of -5. Dividing by that would mirror them to the wrong side of the view, so the triangles
    // have to be cut before the division.
    const glm::vec3 corners[] = {{-20, -1, 5}, {20, -1, 5}, {-20, -1, -50}, {20, -1, -50}};
    std::vector<ClipVertex> vertices;
    for (glm::vec3 p : corners) vertices.push_back({projection * glm::vec4(p, 1.0f), {0, 0}, Color::White()});
    const int indices[] = {0, 2, 3, 0, 3, 1};
    rasterizer.DrawTriangles(vertices, indices, DrawState{});
    // The horizon lies at y 32. Row 0 looks about 30 degrees down and meets the floor some 1.8
    // units ahead, well within its extent; row 40 looks upward and must stay black.
    for (int x = 0; x < 64; ++x) {
        EXPECT_NE(target.GetTexel(x, 0), Color32(0, 0, 0, 255)) << "the floor under the eye, column " << x;
        EXPECT_EQ(target.GetTexel(x, 40), Color32(0, 0, 0, 255)) << "nothing above the horizon, column " << x;
    }
}

TEST_F(RenderRasterizerTest, SamplerFollowsFilterAndWrapModes) {
    // 2 x 1: black at x 0, white at x 1.
    auto texture =
        MakeTexture(2, 1, [](int x, int) { return x == 0 ? Color32(0, 0, 0) : Color32(255, 255, 255); });
    struct Case {
        FilterMode filter;
        TextureWrapMode wrap;
        float u;
        float expected;
    };
    // The texel centres sit at u 0.25 and 0.75. Bilinear at 0.375 is a quarter of the way from
    // black to white, so 0.25. Point sampling at 1.25 wraps to 0.25 and reads black under Repeat,
    // but stays on the last, white texel under Clamp.
    const Case cases[] = {
        {FilterMode::Point, TextureWrapMode::Repeat, 0.25f, 0.0f},
        {FilterMode::Point, TextureWrapMode::Repeat, 0.75f, 1.0f},
        {FilterMode::Point, TextureWrapMode::Repeat, 1.25f, 0.0f},
        {FilterMode::Point, TextureWrapMode::Clamp, 1.25f, 1.0f},
        {FilterMode::Point, TextureWrapMode::Clamp, -3.0f, 0.0f},
        {FilterMode::Bilinear, TextureWrapMode::Repeat, 0.5f, 0.5f},  // between the texel centres
        {FilterMode::Bilinear, TextureWrapMode::Repeat, 0.375f, 0.25f},
        {FilterMode::Bilinear, TextureWrapMode::Repeat, 0.0f, 0.5f},  // wraps to the white texel
        {FilterMode::Bilinear, TextureWrapMode::Clamp, 0.0f, 0.0f},
        {FilterMode::Bilinear, TextureWrapMode::Clamp, 1.0f, 1.0f},
        {FilterMode::Trilinear, TextureWrapMode::Clamp, 0.5f, 0.5f},
        {FilterMode::Bilinear, TextureWrapMode::Repeat, std::nanf(""), -1.0f},  // defined, any value
    };
    for (const Case& c : cases) {
        texture->SetFilterMode(c.filter);
        texture->SetWrapMode(c.wrap);
        const Color sample = TextureSampler(texture.get()).Sample(c.u, 0.5f);
        // A negative expectation marks the NaN case: its colour is left open and only the alpha
        // check below applies.
        if (c.expected >= 0.0f) {
            EXPECT_NEAR(sample.r, c.expected, 1.01f / 255.0f)
                << "filter " << static_cast<int>(c.filter) << " wrap " << static_cast<int>(c.wrap) << " u "
                << c.u;
        }
        EXPECT_EQ(sample.a, 1.0f);
    }
    EXPECT_EQ(TextureSampler(nullptr).Sample(0.3f, 0.3f), Color::White()) << "no texture reads white";
}

TEST_F(RenderRasterizerTest, SamplesRenderTexturesAndEveryTextureFormat) {
    using platform::engine::TextureFormat;
    for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32, TextureFormat::ARGB32}) {
        auto texture = MakeTexture(
            1, 1, [](int, int) { return Color32(10, 20, 30, 40); }, format);
        texture->SetFilterMode(FilterMode::Point);
        const Color32 read = Color32::From(TextureSampler(texture.get()).Sample(0.5f, 0.5f));
        // RGB24 stores no alpha, so it reads back opaque, while the other two formats keep the 40.
        EXPECT_EQ(read, Color32(10, 20, 30, format == TextureFormat::RGB24 ? 255 : 40))
            << static_cast<int>(format);
    }
    RenderTexture source(2, 2, 0);
    source.Clear(Color(0.2f, 0.4f, 0.6f, 0.8f));
    // The source has one colour throughout, so filter and position do not matter. Both sides are
    // converted to bytes, because the stored colour need not equal the float values exactly.
    EXPECT_EQ(Color32::From(TextureSampler(&source).Sample(0.1f, 0.9f)),
              Color32::From(Color(0.2f, 0.4f, 0.6f, 0.8f)));
}

}  // namespace
