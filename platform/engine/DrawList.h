#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/engine/Rasterizer.h"

namespace platform::engine {

// A pass's draws, recorded first and then rasterised in one go, either on this thread alone or in
// bands of rows on the shared workers as well. Each pixel is drawn by one band only, with the same
// arithmetic as a one-thread render, so the result is bit-identical whatever the thread count.
// Textures named in the draw states must stay alive and unchanged until Execute returns.
class DrawList {
  public:
    void SetViewport(const Rect& pixels);
    void Clear(bool clearColor, const Color& color, bool clearDepth, float depth = 1.0f);
    // As Rasterizer::DrawTriangles and DrawScreenTriangles (screen pixels of the viewport set last).
    void DrawTriangles(std::span<const ClipVertex> vertices, std::span<const int> indices,
                       const DrawState& state);
    void DrawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                             const DrawState& state);

    bool Empty() const { return commands_.empty(); }
    void Reset();

    // Rasterises everything recorded, in order, with Threads() threads (this one included).
    void Execute(const RasterTarget& target) const;
    void Execute(const RasterTarget& target, int threads) const;

    // Threads a render uses: 1 keeps it on the calling thread. Until set (or after setting 0): the
    // workers given to SetWorkers plus the calling thread.
    static void SetThreads(int threads);
    static int Threads();
    // The workers bands may run on: `submit` queues a job on one of `count` threads. Jobs never
    // block on each other; the calling thread draws bands as well, so a busy pool only slows.
    static void SetWorkers(std::function<void(std::function<void()>)> submit, int count);

  private:
    enum class Kind { Viewport, Clear, Triangles };
    struct Command {
        Kind kind;
        Rect viewport;
        bool clearColor = false, clearDepth = false;
        bool screenPixels = false;  // vertices in target pixels, mapped at replay
        Color color;
        float depth = 1.0f;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        DrawState state;
    };

    void Replay(Rasterizer& rasterizer) const;

    std::vector<Command> commands_;
    std::vector<ClipVertex> vertices_;
    std::vector<int> indices_;
    Rect viewport_;
    bool viewportSet_ = false;
};

}  // namespace platform::engine
