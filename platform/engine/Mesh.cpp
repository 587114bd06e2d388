/*
 * Keeps the per-vertex arrays and the triangle list consistent with the vertex count. Vertices
 * must be set first, because the other setters check against the current count and refuse what
 * does not fit, leaving the old data and version in place. A later change of the vertex count
 * drops whatever no longer matches. The plane and quad builders go through the same setters, and
 * each accepted array raises version_.
 */
#include "platform/engine/Mesh.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>

#include "platform/engine/Log.h"

namespace platform::engine {

// version_ is not copied and starts at 0, so versions can be compared only within one mesh object.
Mesh::Mesh(const Mesh& other)
    : Object(other.Name() + " Instance"),
      vertices_(other.vertices_),
      triangles_(other.triangles_),
      normals_(other.normals_),
      colors_(other.colors_),
      uvs_(other.uvs_),
      bounds_(other.bounds_) {}

std::shared_ptr<Mesh> Mesh::CreatePlane(float size, int segments) {
    // Zero or negative counts become one segment, which also keeps the divisions below from
    // dividing by zero.
    segments = std::max(1, segments);
    auto mesh = std::make_shared<Mesh>("Plane");
    // A row of n quads needs n + 1 vertices: the default 10 segments give 121 vertices and 200
    // triangles.
    const int side = segments + 1;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> normals(static_cast<std::size_t>(side) * side, glm::vec3(0.0f, 1.0f, 0.0f));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const float u = static_cast<float>(column) / static_cast<float>(segments);
            const float v = static_cast<float>(row) / static_cast<float>(segments);
            // Centres the plane on the origin: with size 10, u = 0.3 gives x = -2.
            vertices.emplace_back((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            uvs.emplace_back(u, v);
        }
    }
    std::vector<int> triangles;
    for (int row = 0; row < segments; ++row) {
        for (int column = 0; column < segments; ++column) {
            // With 10 segments the first quad has a = 0, b = 1, c = 11, d = 12, giving triangles
            // (0, 11, 1) and (1, 11, 12).
            const int a = row * side + column;  // (x0, z0)
            const int b = a + 1;                // (x1, z0)
            const int c = a + side;             // (x0, z1)
            const int d = c + 1;                // (x1, z1)
            // Clockwise seen from above.
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    for (int channel = 0; channel < kUvChannels; ++channel) mesh->SetUVs(channel, uvs);
    mesh->SetTriangles(triangles);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateQuad() {
    auto mesh = std::make_shared<Mesh>("Quad");
    const glm::vec3 vertices[] = {
        {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    const glm::vec2 uvs[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const glm::vec3 normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const int triangles[] = {0, 3, 1, 3, 0, 2};  // clockwise seen from -Z
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    // Unlike the plane, the quad fills channel 0 only; the other channels stay empty.
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles);
    return mesh;
}

template <class T>
bool Mesh::Fits(std::span<const T> values, const char* what) const {
    // An empty span passes so that a setter can remove its optional array.
    if (values.empty() || values.size() == vertices_.size()) return true;
    Log::Error(std::string("Mesh '") + Name() + "': " + std::to_string(values.size()) + " " + what + " for " +
               std::to_string(vertices_.size()) + " vertices");
    return false;
}

void Mesh::SetVertices(std::span<const glm::vec3> vertices) {
    const bool resized = vertices.size() != vertices_.size();
    vertices_.assign(vertices.begin(), vertices.end());
    if (resized) {
        const std::size_t n = vertices_.size();
        if (normals_.size() != n) normals_.clear();
        if (colors_.size() != n) colors_.clear();
        for (auto& channel : uvs_) {
            if (channel.size() != n) channel.clear();
        }
        // One index past the end drops the whole list. Going from 4 vertices to 3 loses a list
        // that uses index 3, while growing to 6 keeps it.
        const auto past = std::find_if(triangles_.begin(), triangles_.end(), [n](int index) {
            return index < 0 || static_cast<std::size_t>(index) >= n;
        });
        if (past != triangles_.end()) triangles_.clear();
    }
    // Replaces any bounds given earlier through SetBounds.
    RecalculateBounds();
    ++version_;
}

bool Mesh::SetTriangles(std::span<const int> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '" + Name() + "': " + std::to_string(triangles.size()) +
                   " triangle indices is not a multiple of three");
        return false;
    }
    // All indices are checked before storing, so a refused list leaves the old one intact. An
    // empty list passes and removes the triangles.
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) {
            Log::Error("Mesh '" + Name() + "': triangle index " + std::to_string(index) +
                       " is out of range for " + std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    triangles_.assign(triangles.begin(), triangles.end());
    ++version_;
    return true;
}

void Mesh::SetNormals(std::span<const glm::vec3> normals) {
    if (!Fits(normals, "normals")) return;
    normals_.assign(normals.begin(), normals.end());
    ++version_;
}

void Mesh::SetColors(std::span<const Color> colors) {
    if (!Fits(colors, "colours")) return;
    colors_.assign(colors.begin(), colors.end());
    ++version_;
}

std::span<const glm::vec2> Mesh::GetUVs(int channel) const {
    if (channel < 0 || channel >= kUvChannels) return {};
    return uvs_[static_cast<std::size_t>(channel)];
}

void Mesh::SetUVs(int channel, std::span<const glm::vec2> uvs) {
    if (channel < 0 || channel >= kUvChannels) {
        Log::Error("Mesh '" + Name() + "': there is no uv channel " + std::to_string(channel));
        return;
    }
    if (!Fits(uvs, "texture coordinates")) return;
    // Same size: the copy reuses the storage, so per-frame rewrites allocate nothing.
    uvs_[static_cast<std::size_t>(channel)].assign(uvs.begin(), uvs.end());
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    glm::vec3 lo = vertices_.front(), hi = vertices_.front();
    for (const glm::vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(vertices_.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        // SetTriangles and SetVertices keep stored indices within the vertices, so none is checked
        // here.
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Clockwise front faces in a left-handed frame: this order points the normal to the front.
        const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product is twice the triangle's area long, so larger faces weigh more. Vertex
        // 0 of the quad collects (0, 0, -1) from both triangles, and the sum (0, 0, -2) normalises
        // to (0, 0, -1).
        normals[a] += n, normals[b] += n, normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // A vertex in no triangle, or only in zero-area ones, has length 0 and gets a zero normal
        // instead of a division by zero.
        n = length > 0.0f ? n / length : glm::vec3(0.0f);
    }
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    normals_.clear();
    colors_.clear();
    for (auto& channel : uvs_) channel.clear();
    bounds_ = {};
    // Raised, not reset to 0, so the emptied mesh differs from the version a renderer last saw.
    ++version_;
}

}  // namespace platform::engine
