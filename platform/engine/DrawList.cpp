/*
 * Records drawing commands and later plays them into a rasterizer, split over several threads when
 * workers are installed. Recording copies vertices and indices into shared arrays, and each
 * triangle command keeps offsets and counts into them, so callers may free their own arrays at
 * once. Execute cuts the target into horizontal bands, and each band replays the whole list in
 * recorded order, restricted to its own rows. Overlapping draws thus keep their order without
 * locking between bands. The list must not be changed until Execute returns.
 */
#include "platform/engine/DrawList.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform::engine {
namespace {

// Rows per band at least: below this the per-band set-up outweighs what another thread saves.
constexpr int kMinBandRows = 16;
// Bands per thread: enough that a thread slowed by other work does not hold the frame up.
constexpr int kBandsPerThread = 3;

struct Workers {
    std::function<void(std::function<void()>)> submit;
    // Excludes the thread that calls Execute, hence the + 1 wherever the total is worked out.
    int count = 0;
    int threads = 0;  // 0: all
};

Workers& W() {
    static Workers workers;
    return workers;
}

}  // namespace

void DrawList::SetThreads(int threads) {
    W().threads = std::max(0, threads);
}

int DrawList::Threads() {
    const Workers& w = W();
    const int all = w.submit ? w.count + 1 : 1;
    // With three workers the total is 4: a setting of 0 gives 4, 2 gives 2, and 9 is cut to 4.
    return w.threads == 0 ? all : std::min(w.threads, all);
}

void DrawList::SetWorkers(std::function<void(std::function<void()>)> submit, int count) {
    W().submit = std::move(submit);
    W().count = W().submit ? std::max(0, count) : 0;
}

void DrawList::Reset() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    viewportSet_ = false;
}

void DrawList::SetViewport(const Rect& pixels) {
    Command command{Kind::Viewport};
    command.viewport = pixels;
    commands_.push_back(command);
    // Kept for recording as well: DrawScreenTriangles maps pixels with it straight away, so a
    // later viewport does not move triangles already recorded.
    viewport_ = pixels;
    viewportSet_ = true;
}

void DrawList::Clear(bool clearColor, const Color& color, bool clearDepth, float depth) {
    Command command{Kind::Clear};
    command.clearColor = clearColor;
    command.clearDepth = clearDepth;
    command.color = color;
    command.depth = depth;
    commands_.push_back(command);
}

void DrawList::DrawTriangles(std::span<const ClipVertex> vertices, std::span<const int> indices,
                             const DrawState& state) {
    if (vertices.empty() || indices.size() < 3) return;
    Command command{Kind::Triangles};
    // Indices stay relative to this batch's first vertex, because Replay hands over a span that
    // starts there; they need no offset when appended.
    command.firstVertex = vertices_.size();
    command.vertexCount = vertices.size();
    command.firstIndex = indices_.size();
    command.indexCount = indices.size();
    command.state = state;
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    commands_.push_back(command);
}

void DrawList::DrawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                                   const DrawState& state) {
    // Without a viewport of its own the pass covers the whole target, which only Execute knows:
    // record the pixels as they are and map them then.
    if (viewportSet_ && (viewport_.width <= 0.0f || viewport_.height <= 0.0f)) return;
    if (vertices.empty() || indices.size() < 3) return;
    Command command{Kind::Triangles};
    command.firstVertex = vertices_.size();
    command.vertexCount = vertices.size();
    command.firstIndex = indices_.size();
    command.indexCount = indices.size();
    command.state = state;
    // Overrides the caller's state, since every vertex gets the same z of 0 and has no depth of
    // its own to test or store.
    command.state.depthTest = false;
    command.state.depthWrite = false;
    command.screenPixels = !viewportSet_;
    for (const ScreenVertex& v : vertices) {
        ClipVertex out;
        if (viewportSet_) {
            // Pixels to clip space: with a viewport at x 100 and 200 wide, pixel 150 becomes 50 /
            // 200 * 2 - 1 = -0.5.
            out.position = {(v.position.x - viewport_.x) / viewport_.width * 2.0f - 1.0f,
                            (v.position.y - viewport_.y) / viewport_.height * 2.0f - 1.0f, 0.0f, 1.0f};
        } else {
            out.position = {v.position.x, v.position.y, 0.0f, 1.0f};
        }
        out.uv = v.uv;
        out.color = v.color;
        vertices_.push_back(out);
    }
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    commands_.push_back(command);
}

void DrawList::Replay(Rasterizer& rasterizer) const {
    std::vector<ScreenVertex> screen;
    for (const Command& command : commands_) {
        switch (command.kind) {
            case Kind::Viewport:
                rasterizer.SetViewport(command.viewport);
                break;
            case Kind::Clear:
                rasterizer.Clear(command.clearColor, command.color, command.clearDepth, command.depth);
                break;
            case Kind::Triangles: {
                const std::span<const ClipVertex> vertices(vertices_.data() + command.firstVertex,
                                                           command.vertexCount);
                const std::span<const int> indices(indices_.data() + command.firstIndex, command.indexCount);
                if (command.screenPixels) {
                    screen.clear();
                    for (const ClipVertex& v : vertices)
                        screen.push_back({{v.position.x, v.position.y}, v.uv, v.color});
                    rasterizer.DrawScreenTriangles(screen, indices, command.state);
                } else {
                    rasterizer.DrawTriangles(vertices, indices, command.state);
                }
                break;
            }
        }
    }
}

void DrawList::Execute(const RasterTarget& target) const {
    Execute(target, Threads());
}

void DrawList::Execute(const RasterTarget& target, int threads) const {
    if (commands_.empty()) return;
    const Workers& w = W();
    threads = std::clamp(threads, 1, w.submit ? w.count + 1 : 1);
    // A target 100 rows high on 4 threads gets min(12, 6) = 6 bands; one under 32 rows gets at
    // most one and is drawn on this thread alone.
    const int bands = std::min(threads * kBandsPerThread, target.height / kMinBandRows);
    if (threads <= 1 || bands <= 1) {
        Rasterizer rasterizer(target);
        Replay(rasterizer);
        return;
    }
    {
        // Let the rasteriser check the target once, on this thread (it logs what is wrong).
        Rasterizer check(target);
        if (check.Target().width == 0) return;
    }

    // Bands are taken in turn by whoever is free, this thread included; a job that starts late
    // finds none left and touches nothing but the shared counters.
    struct Shared {
        std::atomic<int> next{0};
        int finished = 0;
        std::mutex mutex;
        std::condition_variable allDone;
    };
    // Shared ownership, because a queued job may first run after Execute has returned and still
    // needs the counter to find that no band is left.
    auto shared = std::make_shared<Shared>();
    const int rows = target.height;
    const auto work = [shared, bands, rows, target, this] {
        for (;;) {
            const int band = shared->next.fetch_add(1);
            if (band >= bands) return;
            Rasterizer rasterizer(target);
            // 100 rows in 6 bands split at 16, 33, 50, 66 and 83. Each band ends where the next
            // begins, so a remainder in the division leaves no gap.
            rasterizer.SetRowRange(rows * band / bands, rows * (band + 1) / bands);
            Replay(rasterizer);
            // Taken only after the drawing, so bands run in parallel; counting under the mutex
            // keeps the waiting thread from missing the last notification.
            std::lock_guard lock(shared->mutex);
            if (++shared->finished == bands) shared->allDone.notify_all();
        }
    };
    for (int i = 1; i < threads; ++i) w.submit(work);
    work();
    std::unique_lock lock(shared->mutex);
    // Waits for bands, not jobs: if no worker gets free, this thread has drawn them all and the
    // wait ends at once. Bands still running read this list, so it has to outlive them.
    shared->allDone.wait(lock, [&] { return shared->finished == bands; });
}

}  // namespace platform::engine
