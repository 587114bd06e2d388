/*
 * Turns an art name into a shared sprite. The registry is asked first; on a miss the PNG is
 * located, checked for size, decoded and registered for the next call. Failures are not
 * remembered, so each later call tries the disk and warns again.
 */
#include "app/scenes/home/HomeSprites.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/ImageConversion.h"
#include "platform/ui/SpriteRegistry.h"

namespace zorp::Scene::Home {

namespace {

// 16 shifted left by 20 is 16,777,216 bytes; a file of exactly that size still passes.
constexpr std::uintmax_t kMaxArtBytes = 16u << 20;

// An empty path means there is no such regular file; the error code keeps the check from throwing.
std::filesystem::path Find(const std::string& name) {
    const std::string file = name + ".png";
    std::error_code error;
    const auto path =
        std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "home" / file;
    if (std::filesystem::is_regular_file(path, error)) return path;
    return {};
}

}  // namespace

std::shared_ptr<platform::engine::Sprite> HomeSprites::Get(const std::string& name) {
    const std::string key = "home/" + name;
    if (auto known = platform::ui::SpriteRegistry::Find(key)) return known;
    const std::filesystem::path path = Find(name);
    std::error_code error;
    // The empty path is tested first, so file_size only sees a file that was found.
    if (path.empty() || std::filesystem::file_size(path, error) > kMaxArtBytes || error) {
        platform::engine::Log::Warning("HomeSprites: no art '" + name + "'");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::string why;
    auto texture = platform::media::ImageConversion::LoadImage(bytes, &why);
    if (!texture) {
        platform::engine::Log::Warning("HomeSprites: cannot read " + path.string() + ": " + why);
        return nullptr;
    }
    const float width = static_cast<float>(texture->Width());
    const float height = static_cast<float>(texture->Height());
    // The sprite covers the whole texture, not a part of an atlas.
    auto sprite =
        platform::engine::Sprite::Create(texture, platform::engine::Rect{0.0f, 0.0f, width, height});
    platform::ui::SpriteRegistry::Register(key, sprite);
    return sprite;
}

}  // namespace zorp::Scene::Home
