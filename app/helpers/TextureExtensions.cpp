/*
 * Wraps a texture in a sprite using a rectangle of its full size; `texture` must not be null, as
 * its size is read first.
 */
#include "app/helpers/TextureExtensions.h"

namespace zorp::Project::Helper {

std::shared_ptr<platform::engine::Sprite> TextureExtensions::ToSprite(
    const std::shared_ptr<platform::engine::Texture2D>& texture) {
    const platform::engine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->Width()),
                                       static_cast<float>(texture->Height()));
    return platform::engine::Sprite::Create(texture, whole, {0.5f, 0.5f}, 100.0f);
}

}  // namespace zorp::Project::Helper
