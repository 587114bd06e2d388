/*
 * Stores the settings of a draw and turns them into a DrawState on request. Textures sit in a list
 * searched from the front by name, which keeps the order of first setting. SetBlendMode rewrites
 * the depth-write flag and the render queue, so custom values for those must be set after it.
 */
#include "platform/engine/Material.h"

#include <algorithm>

namespace platform::engine {

// The base is built first, so it gets a copy of the name; the move has to wait for shader_.
Material::Material(std::string shaderName) : Object(shaderName), shader_(std::move(shaderName)) {}

// The name grows with each copy: a copy of a copy ends in "(Instance) (Instance)".
Material::Material(const Material& other)
    : Object(other.Name() + " (Instance)"),
      shader_(other.shader_),
      textures_(other.textures_),
      color_(other.color_),
      uvChannel_(other.uvChannel_),
      blend_(other.blend_),
      cull_(other.cull_),
      zWrite_(other.zWrite_),
      renderQueue_(other.renderQueue_) {}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    for (auto& [key, value] : textures_) {
        if (key == name) {
            value = std::move(texture);
            return;
        }
    }
    textures_.emplace_back(std::string(name), std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    for (const auto& [key, value] : textures_) {
        if (key == name) return value;
    }
    // A listed name with a null texture gives the same answer; HasProperty tells the two apart.
    return nullptr;
}

bool Material::HasProperty(std::string_view name) const {
    return std::any_of(textures_.begin(), textures_.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    names.reserve(textures_.size());
    for (const auto& entry : textures_) names.push_back(entry.first);
    return names;
}

void Material::SetUvChannel(int channel) {
    uvChannel_ = std::clamp(channel, 0, 3);
}

void Material::SetBlendMode(engine::BlendMode mode) {
    blend_ = mode;
    renderQueue_ = mode == engine::BlendMode::Transparent ? kTransparentQueue : kGeometryQueue;
    zWrite_ = mode == engine::BlendMode::Opaque;
}

DrawState Material::MakeDrawState(const Texture* texture) const {
    DrawState state;
    if (texture) {
        state.texture = texture;
    } else {
        for (const auto& [key, value] : textures_) {
            // The state gets a non-owning pointer, so an owner must keep the texture alive while
            // the state is in use.
            if (key == kMainTex) state.texture = value.get();
        }
    }
    state.tint = color_;
    state.blend = blend_;
    state.cull = cull_;
    state.depthWrite = zWrite_;
    return state;
}

}  // namespace platform::engine
