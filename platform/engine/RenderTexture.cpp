/*
 * Backs a render target with colour and depth arrays that are made on demand, and keeps the global
 * active target, back buffer and pool of temporaries. The pixel, depth, clear and texel accessors
 * go through Create() first, so a released target comes back cleared at its next use. GetTemporary
 * takes a matching target out of the pool, or makes one, and ReleaseTemporary puts it back.
 */
#include "platform/engine/RenderTexture.h"

#include <algorithm>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {
namespace {

struct Globals {
    std::shared_ptr<RenderTexture> active;
    std::shared_ptr<RenderTexture> backBuffer;
    std::vector<std::shared_ptr<RenderTexture>> pool;  // temporaries not in use
};

// Global targets belong to a run of the loop; a loop reset drops them.
Globals& State() {
    static Globals globals;
    // Initialised on the first call only, so the reset hook is registered once. The reset assigns
    // over the same object, which keeps references returned earlier valid.
    static const bool hooked = [] {
        FrameLoop::Get().OnReset([] { globals = Globals{}; });
        return true;
    }();
    (void)hooked;
    return globals;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture("", width, height), depth_(depth), format_(format) {
    Create();
}

void RenderTexture::Create() const {
    // Existing contents survive a repeated call, which is what lets every accessor call this
    // unconditionally.
    if (IsCreated()) return;
    pixels_.assign(static_cast<std::size_t>(Width()) * Height(), Color32{0, 0, 0, 0});
    if (depth_ > 0) depthBuffer_.assign(pixels_.size(), 1.0f);
}

void RenderTexture::Release() {
    // An empty pixels_ is what IsCreated() tests. Spans handed out earlier must not be used after
    // this.
    pixels_ = {};
    depthBuffer_ = {};
}

std::span<Color32> RenderTexture::Pixels() {
    Create();
    return pixels_;
}

std::span<const Color32> RenderTexture::Pixels() const {
    Create();
    return pixels_;
}

std::span<float> RenderTexture::DepthBuffer() {
    Create();
    return depthBuffer_;
}

void RenderTexture::Clear(const Color& color, float depth) {
    Create();
    std::fill(pixels_.begin(), pixels_.end(), Color32::From(color));
    std::fill(depthBuffer_.begin(), depthBuffer_.end(), depth);
}

Color32 RenderTexture::GetTexel(int x, int y) const {
    Create();
    // Rows are stored one after another: with a width of 4, texel (1, 2) is at 2 * 4 + 1 = 9. Both
    // coordinates must already be inside the texture.
    return pixels_[static_cast<std::size_t>(y) * Width() + x];
}

std::shared_ptr<RenderTexture> RenderTexture::Active() {
    return State().active;
}
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) {
    State().active = std::move(target);
}

std::shared_ptr<RenderTexture> RenderTexture::BackBuffer() {
    return State().backBuffer;
}
void RenderTexture::SetBackBuffer(std::shared_ptr<RenderTexture> buffer) {
    State().backBuffer = std::move(buffer);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    auto& pool = State().pool;
    auto it = std::find_if(pool.begin(), pool.end(), [&](const std::shared_ptr<RenderTexture>& t) {
        return t->Width() == width && t->Height() == height && t->Depth() == depth && t->Format() == format;
    });
    if (it == pool.end()) return std::make_shared<RenderTexture>(width, height, depth, format);
    auto target = *it;
    pool.erase(it);
    // The previous user may have changed these settings. The texels and depth are not reset, so a
    // reused target still holds its last contents, unlike a new one.
    target->SetFilterMode(FilterMode::Bilinear);
    target->SetWrapMode(TextureWrapMode::Repeat);
    return target;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    if (!target) return;
    auto& pool = State().pool;
    // A target pooled twice could be handed to two callers at once.
    if (std::find(pool.begin(), pool.end(), target) != pool.end()) return;
    constexpr std::size_t kMaxPooled = 8;  // keeps a few sizes around without growing forever
    // The front entry is the one released longest ago.
    if (pool.size() == kMaxPooled) pool.erase(pool.begin());
    pool.push_back(target);
}

}  // namespace platform::engine
