/*
 * Draws triangles into a colour buffer and an optional depth buffer in software. DrawQuad and
 * DrawScreenTriangles turn pixel positions into clip space and join DrawTriangles, which checks
 * the indices and hands each triangle to DrawClipped. That cuts it to the view volume, projects it
 * and passes the pieces to Fill, which culls, finds the covered pixels, tests depth and writes.
 * The scissor, derived from the viewport, the row range and the target size, bounds the writes.
 * Scratch buffers are members reused between triangles, so one instance must not draw from two
 * threads at once.
 */
#include "platform/engine/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/TextureSampler.h"

namespace platform::engine {
namespace {

// Vertices are snapped to 1/256 of a pixel; coverage is then exact integer arithmetic.
constexpr int kSubBits = 8;
constexpr std::int64_t kSub = 1 << kSubBits;
// Pixel centres lie half a pixel in: the centre of pixel 3 is 3 * 256 + 128 = 896.
constexpr std::int64_t kHalf = kSub / 2;
// Keeps snapped coordinates (and so the edge products) far inside 64 bits.
constexpr float kMaxCoordinate = 1 << 20;

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. Both range checks must precede the
// cast, which is undefined for values a byte cannot hold.
inline std::uint8_t ToByte(float channel) {
    const float scaled = channel * 255.0f + 0.5f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

// Rounds to the nearest sub-pixel step, so 1.5 becomes 384. The clamp comes first so that lround
// never meets a huge value.
inline std::int64_t Snap(float coordinate) {
    return static_cast<std::int64_t>(
        std::lround(std::clamp(coordinate, -kMaxCoordinate, kMaxCoordinate) * static_cast<float>(kSub)));
}

// Integer division rounds towards zero, which would be wrong left of or below the target: -1 / 256
// gives 0, while the floor is -1. Expects a positive divisor.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Signed distance of a clip-space point to each of the six view-volume planes (inside >= 0).
inline float PlaneDistance(const glm::vec4& p, int plane) {
    // x, y and z each run from -w to w inside the volume. The plane numbers double as the bit
    // positions of OutCode, and DrawClipped relies on the two agreeing.
    switch (plane) {
        case 0:
            return p.w + p.x;
        case 1:
            return p.w - p.x;
        case 2:
            return p.w + p.y;
        case 3:
            return p.w - p.y;
        case 4:
            return p.w + p.z;
        default:
            return p.w - p.z;
    }
}

inline unsigned OutCode(const glm::vec4& p) {
    unsigned code = 0;
    for (int plane = 0; plane < 6; ++plane) {
        // Written as a negated test so that a NaN distance counts as outside.
        if (!(PlaneDistance(p, plane) >= 0.0f)) code |= 1u << plane;
    }
    return code;
}

// Used before the divide by w, where attributes still vary linearly along an edge, so cut vertices
// keep correct perspective.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex out;
    out.position = a.position + (b.position - a.position) * t;
    out.uv = a.uv + (b.uv - a.uv) * t;
    out.color = Color::LerpUnclamped(a.color, b.color, t);
    return out;
}

}  // namespace

// A vertex after projection: x and y in target pixels, z from 0 to 1, and the reciprocal of clip
// w. The uv and colour are still undivided; Fill weights them by invW when it needs to.
struct Rasterizer::Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, invW = 1.0f;
    glm::vec2 uv{0.0f};
    Color color;
};

RasterTarget RasterTarget::Of(RenderTexture& texture) {
    RasterTarget target;
    target.color = texture.Pixels();
    target.depth = texture.DepthBuffer();
    target.width = texture.Width();
    target.height = texture.Height();
    return target;
}

Rasterizer::Rasterizer(RasterTarget target) : target_(target) {
    const auto texels = static_cast<std::size_t>(std::max(0, target_.width)) *
                        static_cast<std::size_t>(std::max(0, target_.height));
    // Drawing computes offsets from row and width without checking them against the buffer, so a
    // size mismatch has to be caught here.
    if (target_.width <= 0 || target_.height <= 0 || target_.color.size() != texels) {
        Log::Error("Rasterizer: the colour buffer does not match a " + std::to_string(target_.width) + " x " +
                   std::to_string(target_.height) + " target; nothing will be drawn");
        target_ = {};
    } else if (!target_.depth.empty() && target_.depth.size() != texels) {
        Log::Error("Rasterizer: the depth buffer does not match the target; drawing without depth");
        target_.depth = {};
    }
    // Runs after the checks, so the scissor is derived from the target as accepted.
    SetViewport(Rect(0.0f, 0.0f, static_cast<float>(target_.width), static_cast<float>(target_.height)));
}

Rasterizer::~Rasterizer() = default;

void Rasterizer::SetViewport(const Rect& pixels) {
    viewport_ = pixels;
    UpdateScissor();
}

// The range is half open: 0 to 64 and 64 to 128 meet without sharing a row. The viewport is left
// alone, so a triangle projects to the same place in each band.
void Rasterizer::SetRowRange(int first, int last) {
    rowFirst_ = first;
    rowLast_ = last;
    UpdateScissor();
}

// Viewport edges are rounded to whole pixels and clamped to the target, then the row range narrows
// the result. On a target 40 wide, a viewport from -10 to 50.4 gives columns 0 to 40, the end
// excluded. An empty overlap leaves a start at or past its end, which DrawTriangles tests for.
void Rasterizer::UpdateScissor() {
    const auto clampTo = [](float value, int size) {
        return static_cast<int>(std::clamp<long>(std::lround(value), 0L, static_cast<long>(size)));
    };
    scissorX0_ = clampTo(viewport_.XMin(), target_.width);
    scissorX1_ = clampTo(viewport_.XMax(), target_.width);
    scissorY0_ = std::max(clampTo(viewport_.YMin(), target_.height), rowFirst_);
    scissorY1_ = std::min(clampTo(viewport_.YMax(), target_.height), rowLast_);
}

// Fills only the scissor area, so pixels outside the viewport or the row range keep their
// contents.
void Rasterizer::Clear(bool clearColor, const Color& color, bool clearDepth, float depth) {
    const Color32 packed = Color32::From(color);
    const bool withDepth = clearDepth && !target_.depth.empty();
    for (int y = scissorY0_; y < scissorY1_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(target_.width);
        if (clearColor) {
            std::fill(target_.color.begin() + static_cast<std::ptrdiff_t>(row + scissorX0_),
                      target_.color.begin() + static_cast<std::ptrdiff_t>(row + scissorX1_), packed);
        }
        if (withDepth) {
            std::fill(target_.depth.begin() + static_cast<std::ptrdiff_t>(row + scissorX0_),
                      target_.depth.begin() + static_cast<std::ptrdiff_t>(row + scissorX1_), depth);
        }
    }
}

void Rasterizer::DrawTriangles(std::span<const ClipVertex> vertices, std::span<const int> indices,
                               const DrawState& state) {
    if (scissorX0_ >= scissorX1_ || scissorY0_ >= scissorY1_) return;
    const TextureSampler sampler(state.texture);
    const auto count = static_cast<int>(vertices.size());
    // One or two indices left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // A bad index loses its own triangle only; the rest of the list is still drawn.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        DrawClipped(vertices[a], vertices[b], vertices[c], state, sampler);
    }
}

void Rasterizer::DrawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                                     const DrawState& state) {
    // Also guards the divisions by the viewport size below.
    if (viewport_.width <= 0.0f || viewport_.height <= 0.0f) return;
    std::vector<ClipVertex> clip;
    clip.reserve(vertices.size());
    for (const ScreenVertex& v : vertices) {
        ClipVertex out;
        // Inverts the projection in DrawClipped: with a viewport 200 wide starting at x 100, pixel
        // 150 becomes -0.5 and projects back to 150. A w of 1 at each vertex keeps the
        // interpolation in Fill affine.
        out.position = {(v.position.x - viewport_.x) / viewport_.width * 2.0f - 1.0f,
                        (v.position.y - viewport_.y) / viewport_.height * 2.0f - 1.0f, 0.0f, 1.0f};
        out.uv = v.uv;
        out.color = v.color;
        clip.push_back(out);
    }
    DrawState flat = state;
    // These vertices all share one made-up depth, so the order of drawing decides what ends on
    // top.
    flat.depthTest = false;
    flat.depthWrite = false;
    DrawTriangles(clip, indices, flat);
}

void Rasterizer::DrawQuad(const Rect& pixels, const Rect& uv, const DrawState& state) {
    const ScreenVertex corners[] = {
        {{pixels.XMin(), pixels.YMin()}, {uv.XMin(), uv.YMin()}, Color::White()},
        {{pixels.XMax(), pixels.YMin()}, {uv.XMax(), uv.YMin()}, Color::White()},
        {{pixels.XMin(), pixels.YMax()}, {uv.XMin(), uv.YMax()}, Color::White()},
        {{pixels.XMax(), pixels.YMax()}, {uv.XMax(), uv.YMax()}, Color::White()},
    };
    // Both triangles run clockwise with y up, which Fill takes as front facing, so a rectangle of
    // positive size survives back-face culling.
    const int indices[] = {0, 2, 3, 0, 3, 1};
    DrawScreenTriangles(corners, indices, state);
}

void Rasterizer::DrawClipped(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                             const DrawState& state, const TextureSampler& sampler) {
    const unsigned ca = OutCode(a.position), cb = OutCode(b.position), cc = OutCode(c.position);
    if (ca & cb & cc) return;  // wholly outside one plane
    const unsigned crossing = ca | cb | cc;
    // Clipping a convex polygon by a plane adds at most one vertex, so a triangle cut by six
    // planes has at most 3 + 6 = 9.
    Vertex projected[9];
    const auto project = [&](const ClipVertex& v, Vertex& out) {
        // Even a point that passes the planes can have w at zero, where the divide would blow up.
        // The negated form refuses NaN too.
        if (!(v.position.w > 1e-20f)) return false;
        out.invW = 1.0f / v.position.w;
        out.x = viewport_.x + (v.position.x * out.invW * 0.5f + 0.5f) * viewport_.width;
        out.y = viewport_.y + (v.position.y * out.invW * 0.5f + 0.5f) * viewport_.height;
        out.z = std::clamp(v.position.z * out.invW * 0.5f + 0.5f, 0.0f, 1.0f);
        out.uv = v.uv;
        out.color = v.color;
        return true;
    };
    if (crossing == 0) {
        // Wholly inside: no copy into the clipping polygon (tiled renders meet every triangle once
        // per band).
        if (!project(a, projected[0]) || !project(b, projected[1]) || !project(c, projected[2])) return;
        Fill(projected[0], projected[1], projected[2], state, sampler);
        return;
    }
    polygon_.assign({a, b, c});
    for (int plane = 0; plane < 6 && polygon_.size() >= 3; ++plane) {
        // Planes with all three corners inside are skipped: cut points lie between existing
        // vertices, so they do not stray outside such a plane.
        if (!(crossing & (1u << plane))) continue;
        scratch_.clear();
        for (std::size_t i = 0; i < polygon_.size(); ++i) {
            const ClipVertex& p = polygon_[i];
            const ClipVertex& q = polygon_[(i + 1) % polygon_.size()];
            const float dp = PlaneDistance(p.position, plane), dq = PlaneDistance(q.position, plane);
            if (dp >= 0.0f) scratch_.push_back(p);
            // An edge that changes sides gains a vertex where the distance reaches zero: distances
            // of 3 and -1 put it at 3 / 4 of the way from p to q. The signs differ, so the divisor
            // is not zero.
            if ((dp >= 0.0f) != (dq >= 0.0f)) scratch_.push_back(Lerp(p, q, dp / (dp - dq)));
        }
        // The output of one plane is the input of the next; swapping keeps both allocations.
        std::swap(polygon_, scratch_);
    }
    if (polygon_.size() < 3) return;

    const std::size_t n = std::min<std::size_t>(polygon_.size(), 9);
    for (std::size_t i = 0; i < n; ++i) {
        if (!project(polygon_[i], projected[i])) return;
    }
    // The clipped polygon is convex, so a fan from its first vertex covers it: five vertices make
    // three triangles.
    for (std::size_t i = 1; i + 1 < n; ++i)
        Fill(projected[0], projected[i], projected[i + 1], state, sampler);
}

// Walks the pixel centres of the triangle's bounding box, using three integer edge values that are
// stepped instead of recomputed. A centre is covered when none of them is negative, and the same
// values divided by the area give the weights for depth, uv and colour.
void Rasterizer::Fill(const Vertex& v0, const Vertex& v1, const Vertex& v2, const DrawState& state,
                      const TextureSampler& sampler) {
    // Wholly above or below the rows drawn (a band of a tiled render meets most triangles so):
    // skipped before any set-up. The margin keeps the test clear of rounding.
    const float minYf = std::min({v0.y, v1.y, v2.y}), maxYf = std::max({v0.y, v1.y, v2.y});
    if (maxYf < static_cast<float>(scissorY0_) - 1.0f || minYf > static_cast<float>(scissorY1_) + 1.0f)
        return;
    std::int64_t x0 = Snap(v0.x), y0 = Snap(v0.y);
    std::int64_t x1 = Snap(v1.x), y1 = Snap(v1.y);
    std::int64_t x2 = Snap(v2.x), y2 = Snap(v2.y);
    // Twice the signed area, taken from the snapped corners so that the test for zero is exact.
    // Snapped coordinates stay within 2^28, so each product is at most 2^58 and the difference
    // fits.
    std::int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return;
    const bool front = area < 0;  // clockwise on screen (y up)
    // Culling has to come before the swap below, which erases the winding.
    if ((state.cull == CullMode::Back && !front) || (state.cull == CullMode::Front && front)) return;
    const Vertex* p0 = &v0;
    const Vertex* p1 = &v1;
    const Vertex* p2 = &v2;
    // Makes the winding counter-clockwise, so inside points have positive edge values. Vertex
    // pointers and snapped coordinates must be swapped together, or attributes would belong to the
    // wrong corners.
    if (area < 0) {
        std::swap(p1, p2);
        std::swap(x1, x2);
        std::swap(y1, y2);
        area = -area;
    }

    // Pixels whose centres may lie inside, within the scissor.
    const std::int64_t minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const std::int64_t minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    // Rounds up to the first pixel whose centre is at or past the minimum, while the maximum
    // rounds down. A triangle from x 1.25 to 3.25 spans 320 to 832 and gives pixels 1 to 2, with
    // centres at 1.5 and 2.5.
    const int px0 =
        static_cast<int>(std::max<std::int64_t>(FloorDiv(minX - kHalf + kSub - 1, kSub), scissorX0_));
    const int px1 = static_cast<int>(std::min<std::int64_t>(FloorDiv(maxX - kHalf, kSub), scissorX1_ - 1));
    const int py0 =
        static_cast<int>(std::max<std::int64_t>(FloorDiv(minY - kHalf + kSub - 1, kSub), scissorY0_));
    const int py1 = static_cast<int>(std::min<std::int64_t>(FloorDiv(maxY - kHalf, kSub), scissorY1_ - 1));
    if (px0 > px1 || py0 > py1) return;

    // Edge k is opposite vertex k; its value at a point is k's barycentric weight times the area.
    struct Edge {
        // stepX and stepY are the changes for one pixel right and one row up; row is the value at
        // the centre of column px0 in the current row.
        std::int64_t stepX, stepY, row;
    };
    const auto makeEdge = [&](std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
        const std::int64_t dx = xb - xa, dy = yb - ya;
        const std::int64_t startX = static_cast<std::int64_t>(px0) * kSub + kHalf;
        const std::int64_t startY = static_cast<std::int64_t>(py0) * kSub + kHalf;
        // A pixel centre exactly on an edge belongs to one triangle only: to the one on its right or
        // above it, as Rect::Contains keeps lower and left edges (counter-clockwise here, y up).
        const bool leftOrBottom = dy < 0 || (dy == 0 && dx > 0);
        // Edge values are integers, so taking 1 off turns an exact zero negative without changing
        // coverage elsewhere. One sign test then serves owned and unowned edges alike.
        return Edge{-dy * kSub, dx * kSub, dx * (startY - ya) - dy * (startX - xa) - (leftOrBottom ? 0 : 1)};
    };
    Edge e0 = makeEdge(x1, y1, x2, y2);
    Edge e1 = makeEdge(x2, y2, x0, y0);
    Edge e2 = makeEdge(x0, y0, x1, y1);
    const float invArea = 1.0f / static_cast<float>(area);

    // Attributes as a value at p0 plus per-weight deltas; perspective ones divided by w.
    const bool perspective = std::abs(p0->invW - p1->invW) > 1e-6f * std::abs(p0->invW) ||
                             std::abs(p0->invW - p2->invW) > 1e-6f * std::abs(p0->invW);
    // Where w is the same at all corners it cancels out, so weights of 1 avoid a division per
    // pixel.
    const float w0 = perspective ? p0->invW : 1.0f;
    const float w1 = perspective ? p1->invW : 1.0f;
    const float w2 = perspective ? p2->invW : 1.0f;
    // Depth was divided by w during projection and is already linear on screen, so it takes no
    // weight.
    const float z0 = p0->z, dz1 = p1->z - z0, dz2 = p2->z - z0;
    const float iw0 = w0, diw1 = w1 - w0, diw2 = w2 - w0;
    const glm::vec2 uv0 = p0->uv * w0, duv1 = p1->uv * w1 - uv0, duv2 = p2->uv * w2 - uv0;
    const bool varyingColor = !(p0->color == p1->color && p0->color == p2->color);
    const Color c0 = p0->color * w0, dc1 = p1->color * w1 - c0, dc2 = p2->color * w2 - c0;
    // Taken from one corner, so it stands for the whole triangle only when varyingColor is false.
    const Color constant = state.tint * p0->color;
    const bool textured = sampler.HasTexture();
    // Texels that go to the target unchanged skip the float shading.
    const bool plainTexels = textured && !varyingColor && constant == Color::White();
    const Color32 packedConstant(ToByte(constant.r), ToByte(constant.g), ToByte(constant.b),
                                 ToByte(constant.a));

    const bool hasDepth = !target_.depth.empty();
    const bool testDepth = hasDepth && state.depthTest;
    const bool writeDepth = hasDepth && state.depthWrite;
    const bool blend = state.blend == BlendMode::Transparent;
    const auto width = static_cast<std::size_t>(target_.width);

    if (!perspective && plainTexels && !blend) {
        // Affine and unshaded (flat views of textured planes, the page capture): each row's covered
        // run is sampled in one span.
        const float db1 = static_cast<float>(e1.stepX) * invArea,
                    db2 = static_cast<float>(e2.stepX) * invArea;
        const glm::vec2 duv = duv1 * db1 + duv2 * db2;
        const float dz = dz1 * db1 + dz2 * db2;
        // A covered run cannot be longer than a row of the target.
        row_.resize(width);
        // The edges advance in the loop header so that the continue for an uncovered row still
        // steps them.
        for (int py = py0; py <= py1; ++py, e0.row += e0.stepY, e1.row += e1.stepY, e2.row += e2.stepY) {
            std::int64_t a0 = e0.row, a1 = e1.row, a2 = e2.row;
            int px = px0;
            // The combined value is negative exactly when at least one of the three is, so one
            // comparison tests all the edges.
            for (; px <= px1 && (a0 | a1 | a2) < 0; ++px) a0 += e0.stepX, a1 += e1.stepX, a2 += e2.stepX;
            if (px > px1) continue;
            const int start = px;
            const float b1 = static_cast<float>(a1) * invArea, b2 = static_cast<float>(a2) * invArea;
            // The uv is worked out once, at the first covered pixel; duv is its change per pixel
            // along the run.
            const glm::vec2 uv = uv0 + duv1 * b1 + duv2 * b2;
            const float zStart = z0 + b1 * dz1 + b2 * dz2;
            for (; px <= px1 && (a0 | a1 | a2) >= 0; ++px) a0 += e0.stepX, a1 += e1.stepX, a2 += e2.stepX;
            const int count = px - start;
            sampler.SampleSpan(uv.x, uv.y, duv.x, duv.y, count, row_.data());
            const std::size_t rowStart =
                static_cast<std::size_t>(py) * width + static_cast<std::size_t>(start);
            for (int i = 0; i < count; ++i) {
                const std::size_t at = rowStart + static_cast<std::size_t>(i);
                const float z = zStart + dz * static_cast<float>(i);
                // Smaller depths are nearer. An equal depth passes, so of two surfaces at the same
                // depth the later one wins.
                if (testDepth && z > target_.depth[at]) continue;
                target_.color[at] = row_[static_cast<std::size_t>(i)];
                if (writeDepth) target_.depth[at] = z;
            }
            fragments_ += static_cast<std::uint64_t>(count);
        }
        return;
    }

    for (int py = py0; py <= py1; ++py) {
        std::int64_t a0 = e0.row, a1 = e1.row, a2 = e2.row;
        const std::size_t rowStart = static_cast<std::size_t>(py) * width;
        // A triangle covers one run of a row: skip to it, and stop where it ends.
        int px = px0;
        for (; px <= px1 && (a0 | a1 | a2) < 0; ++px) a0 += e0.stepX, a1 += e1.stepX, a2 += e2.stepX;
        for (; px <= px1; ++px, a0 += e0.stepX, a1 += e1.stepX, a2 += e2.stepX) {
            if ((a0 | a1 | a2) < 0) break;
            const float b1 = static_cast<float>(a1) * invArea;
            const float b2 = static_cast<float>(a2) * invArea;
            const std::size_t at = rowStart + static_cast<std::size_t>(px);
            const float z = z0 + b1 * dz1 + b2 * dz2;
            // Tested before sampling, so hidden pixels cost no texture lookup.
            if (testDepth && z > target_.depth[at]) continue;
            // Inverts the interpolated 1/w to recover w. Halfway between corners with 1/w of 1 and
            // 0.25 it is 1 / 0.625 = 1.6; a u running from 0 to 1 has u/w of 0.125 there and comes
            // out as 0.2, not 0.5.
            const float w = perspective ? 1.0f / (iw0 + b1 * diw1 + b2 * diw2) : 1.0f;
            Color32& dst = target_.color[at];
            Color32 texel(255, 255, 255, 255);
            if (textured) {
                const glm::vec2 uv = (uv0 + duv1 * b1 + duv2 * b2) * w;
                texel = sampler.Sample32(uv.x, uv.y);
            }
            if (!blend && plainTexels) {
                dst = texel;
            } else if (!blend && !textured && !varyingColor) {
                dst = packedConstant;
            } else {
                Color src = varyingColor ? state.tint * ((c0 + dc1 * b1 + dc2 * b2) * w) : constant;
                if (textured) src = src * texel.ToColor();
                if (blend) {
                    const float alpha = std::clamp(src.a, 0.0f, 1.0f);
                    // A fully transparent pixel leaves depth alone as well as colour, so it cannot
                    // hide what is drawn later.
                    if (alpha <= 0.0f) continue;
                    const float keep = 1.0f - alpha;
                    constexpr float k = 1.0f / 255.0f;
                    // The source is weighted by its alpha and the old pixel by the remainder:
                    // white at alpha 0.25 over a channel of 200 gives 63.75 + 150, stored as 214.
                    dst = Color32(ToByte(src.r * alpha + dst.r * k * keep),
                                  ToByte(src.g * alpha + dst.g * k * keep),
                                  ToByte(src.b * alpha + dst.b * k * keep), ToByte(alpha + dst.a * k * keep));
                } else {
                    dst = Color32(ToByte(src.r), ToByte(src.g), ToByte(src.b), ToByte(src.a));
                }
            }
            if (writeDepth) target_.depth[at] = z;
            ++fragments_;
        }
        // The break above leaves only the pixel loop, so these steps run for each row, covered or
        // not.
        e0.row += e0.stepY;
        e1.row += e1.stepY;
        e2.row += e2.stepY;
    }
}

}  // namespace platform::engine
