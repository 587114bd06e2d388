#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

// Both store 8-bit RGBA texels; Default is what a camera target gets unless told otherwise.
enum class RenderTextureFormat { Default, ARGB32 };

// A render target: an RGBA pixel buffer (row 0 at the bottom) that the renderer draws into,
// with a depth buffer when `depth` > 0. Its buffers exist from construction until Release();
// any later use creates them again, cleared.
class RenderTexture : public Texture {
  public:
    RenderTexture(int width, int height, int depth,
                  RenderTextureFormat format = RenderTextureFormat::Default);

    int Depth() const { return depth_; }
    RenderTextureFormat Format() const { return format_; }

    bool IsCreated() const { return !pixels_.empty(); }
    void Create() const;
    void Release();

    std::span<Color32> Pixels();
    std::span<const Color32> Pixels() const;
    std::span<float> DepthBuffer();  // empty without a depth buffer

    void Clear(const Color& color, float depth = 1.0f);
    // The renderer calls this after drawing a frame into the target.
    void MarkRendered() { MarkUpdated(); }

    Color32 GetTexel(int x, int y) const override;

    // The target that reads (Texture2D::ReadPixels) and blits go to; none means the screen.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

    // The screen's frame buffer, owned by whatever presents frames (the renderer); none when headless.
    static std::shared_ptr<RenderTexture> BackBuffer();
    static void SetBackBuffer(std::shared_ptr<RenderTexture> buffer);

    // A pooled target of that size and kind; give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(
        int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);

  private:
    int depth_;
    RenderTextureFormat format_;
    mutable std::vector<Color32> pixels_;
    mutable std::vector<float> depthBuffer_;
};

}  // namespace platform::engine
