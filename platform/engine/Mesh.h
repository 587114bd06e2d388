#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Object.h"

namespace platform::engine {

// Triangle geometry shared through std::shared_ptr: positions, one triangle list (three vertex
// indices a triangle, clockwise seen from the front), and per-vertex normals, colours and four
// texture-coordinate channels (0: uv, 1: uv2, 2: uv3, 3: uv4). Optional arrays are empty or hold one
// entry a vertex. Copying makes an independent mesh (a per-object instance).
class Mesh : public Object {
public:
    static constexpr int kUvChannels = 4;

    Mesh() : Object("Mesh") {}
    explicit Mesh(std::string name) : Object(std::move(name)) {}
    Mesh(const Mesh& other);

    // A flat plane in the XZ plane facing +Y, `size` across, `segments` x `segments` quads;
    // uv (0, 0) at (-size/2, -size/2) and (1, 1) at (+size/2, +size/2) on every channel.
    static std::shared_ptr<Mesh> CreatePlane(float size = 10.0f, int segments = 10);
    // A 1 x 1 quad in the XY plane facing -Z, uv (0, 0) at its lower-left corner.
    static std::shared_ptr<Mesh> CreateQuad();

    int VertexCount() const { return static_cast<int>(vertices_.size()); }

    std::span<const glm::vec3> Vertices() const { return vertices_; }
    // New positions; the bounds follow. A changed vertex count drops optional arrays that no longer fit
    // and triangles that point past the end.
    void SetVertices(std::span<const glm::vec3> vertices);

    std::span<const int> Triangles() const { return triangles_; }
    // Refused (with an error line) unless the count is a multiple of three and every index names a vertex.
    bool SetTriangles(std::span<const int> triangles);

    std::span<const glm::vec3> Normals() const { return normals_; }
    void SetNormals(std::span<const glm::vec3> normals);
    std::span<const Color> Colors() const { return colors_; }
    void SetColors(std::span<const Color> colors);

    // Channel 0..3; others give an empty channel and are refused on set.
    std::span<const glm::vec2> GetUVs(int channel) const;
    void SetUVs(int channel, std::span<const glm::vec2> uvs);
    std::span<const glm::vec2> Uv() const { return GetUVs(0); }
    void SetUv(std::span<const glm::vec2> uvs) { SetUVs(0, uvs); }

    const engine::Bounds& Bounds() const { return bounds_; }
    void SetBounds(const engine::Bounds& bounds) { bounds_ = bounds; }
    void RecalculateBounds();
    // Area-weighted face normals averaged per vertex.
    void RecalculateNormals();

    // Drops all geometry.
    void Clear();

    // Raises on every change, so a renderer can tell the geometry moved on.
    std::uint64_t Version() const { return version_; }

private:
    // An optional array must be empty or hold one entry a vertex.
    template <class T>
    bool Fits(std::span<const T> values, const char* what) const;

    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    std::vector<glm::vec3> normals_;
    std::vector<Color> colors_;
    std::array<std::vector<glm::vec2>, kUvChannels> uvs_;
    engine::Bounds bounds_;
    std::uint64_t version_ = 0;
};

}  // namespace platform::engine
