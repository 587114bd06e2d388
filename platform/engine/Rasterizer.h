#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RenderState.h"

namespace platform::engine {

class RenderTexture;
class TextureSampler;

// Where a draw lands: a colour buffer of width x height texels, row 0 at the bottom, and an optional
// depth buffer of the same size (values 0 near .. 1 far). Without depth nothing is depth-tested.
struct RasterTarget {
    std::span<Color32> color;
    std::span<float> depth;
    int width = 0;
    int height = 0;

    static RasterTarget Of(RenderTexture& texture);
};

// A vertex in clip space: OpenGL conventions, visible where -w <= x, y, z <= w.
struct ClipVertex {
    glm::vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 uv{0.0f};
    Color color = Color::White();
};

// A vertex in the target's pixels, origin at the lower-left corner.
struct ScreenVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    Color color = Color::White();
};

// The software rasteriser that every camera, read-back and window frame goes through. It fills
// triangles with exact coverage (pixel centres, shared edges drawn once), interpolates perspective-
// correctly, samples the draw's texture (TextureSampler), tests and writes depth, and blends.
// Main thread; one Rasterizer per target and pass is cheap to make.
class Rasterizer {
  public:
    explicit Rasterizer(RasterTarget target);
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    const RasterTarget& Target() const { return target_; }

    // The pixels that clip space maps onto; drawing and clearing stay inside them and the target.
    // The whole target until set.
    void SetViewport(const Rect& pixels);
    const Rect& Viewport() const { return viewport_; }
    // Keeps drawing and clearing to the rows [first, last) as well (one band of a tiled render).
    // A pixel comes out the same whichever rows are drawn with it.
    void SetRowRange(int first, int last);

    void Clear(bool clearColor, const Color& color, bool clearDepth, float depth = 1.0f);

    // Triangles by index triples (indices past the vertices are skipped).
    void DrawTriangles(std::span<const ClipVertex> vertices, std::span<const int> indices,
                       const DrawState& state);
    // Triangles in pixels of the viewport's target, for flat drawing (UI): no depth test or write.
    void DrawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                             const DrawState& state);
    // A rectangle of pixels showing the `uv` rectangle of the draw's texture.
    void DrawQuad(const Rect& pixels, const Rect& uv, const DrawState& state);

    // Fragments written since construction (tests, benchmarks).
    std::uint64_t FragmentsWritten() const { return fragments_; }

  private:
    struct Vertex;

    void DrawClipped(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const DrawState& state,
                     const TextureSampler& sampler);
    void UpdateScissor();
    void Fill(const Vertex& v0, const Vertex& v1, const Vertex& v2, const DrawState& state,
              const TextureSampler& sampler);

    RasterTarget target_;
    Rect viewport_;
    int scissorX0_ = 0, scissorY0_ = 0, scissorX1_ = 0, scissorY1_ = 0;
    int rowFirst_ = 0, rowLast_ = 1 << 30;
    std::vector<ClipVertex> polygon_, scratch_;
    std::vector<Color32> row_;
    std::uint64_t fragments_ = 0;
};

}  // namespace platform::engine
