#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"
#include "platform/engine/RenderState.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

// How a renderer draws: a shader name, named texture properties (the renderer samples the main one,
// "_MainTex", through the chosen uv channel), a colour that tints it, blending, culling and the render
// queue. Shared through std::shared_ptr; the copy constructor makes an independent instance that
// shares the textures. Shading is unlit whatever the shader name.
class Material : public Object {
public:
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kDefaultShader = "Unlit/Texture";
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;
    // Queues from here on draw after the opaque ones, back to front.
    static constexpr int kFirstTransparentQueue = 2501;

    explicit Material(std::string shaderName = kDefaultShader);
    Material(const Material& other);

    const std::string& ShaderName() const { return shader_; }
    void SetShaderName(std::string shader) { shader_ = std::move(shader); }

    // The texture under "_MainTex".
    std::shared_ptr<Texture> MainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTex, std::move(texture)); }

    // A null texture keeps the name listed with no texture behind it.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;
    // Names of the texture properties in the order they were first set.
    std::vector<std::string> GetTexturePropertyNames() const;

    engine::Color Color() const { return color_; }
    void SetColor(const engine::Color& color) { color_ = color; }

    // The texture-coordinate channel (0..3) the main texture is sampled through; others are clamped.
    int UvChannel() const { return uvChannel_; }
    void SetUvChannel(int channel);

    engine::BlendMode BlendMode() const { return blend_; }
    // Also moves the render queue to the geometry or transparent queue.
    void SetBlendMode(engine::BlendMode mode);
    engine::CullMode CullMode() const { return cull_; }
    void SetCullMode(engine::CullMode mode) { cull_ = mode; }
    bool ZWrite() const { return zWrite_; }
    void SetZWrite(bool write) { zWrite_ = write; }

    int RenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    bool DrawsTransparent() const { return renderQueue_ >= kFirstTransparentQueue; }

    // The shading state of a draw with this material; `texture` overrides the main texture when set.
    DrawState MakeDrawState(const Texture* texture = nullptr) const;

private:
    std::string shader_;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
    engine::Color color_ = engine::Color::White();
    int uvChannel_ = 0;
    engine::BlendMode blend_ = engine::BlendMode::Opaque;
    engine::CullMode cull_ = engine::CullMode::Off;
    bool zWrite_ = true;
    int renderQueue_ = kGeometryQueue;
};

}  // namespace platform::engine
