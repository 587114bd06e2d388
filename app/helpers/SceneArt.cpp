/*
 * Turns relative asset paths into sprites and puts them on images. Load consults the cache first
 * and reads the disk on a miss, and Apply picks between the sprite and a plain colour.
 */
#include "app/helpers/SceneArt.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/media/ImageConversion.h"

namespace zorp::Project::Helper {
namespace {

namespace engine = platform::engine;

// The map is allocated once and never deleted, so it stays valid during static destruction at
// exit. A frame-loop reset empties it, after which pictures are read from disk again.
std::map<std::string, std::shared_ptr<engine::Sprite>>& Cache() {
    static auto* cache = [] {
        auto* created = new std::map<std::string, std::shared_ptr<engine::Sprite>>();
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *cache;
}

std::shared_ptr<engine::Sprite> Read(const std::string& relativePath) {
    const std::filesystem::path path =
        std::filesystem::path(engine::Application::StreamingAssetsPath()) / relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("SceneArt: no picture at " + path.string());
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::string error;
    auto texture = platform::media::ImageConversion::LoadImage(bytes, &error);
    if (!texture) {
        engine::Log::Warning("SceneArt: cannot read " + path.string() + ": " + error);
        return nullptr;
    }
    // The rectangle spans the whole texture, in pixels.
    const engine::Rect rect(0.0f, 0.0f, static_cast<float>(texture->Width()),
                            static_cast<float>(texture->Height()));
    return engine::Sprite::Create(texture, rect);
}

}  // namespace

std::shared_ptr<engine::Sprite> SceneArt::Load(const std::string& relativePath) {
    auto& cache = Cache();
    auto it = cache.find(relativePath);
    // A null result is cached as well, so a missing file costs one disk access and one warning
    // until the next reset.
    if (it == cache.end()) it = cache.emplace(relativePath, Read(relativePath)).first;
    return it->second;
}

void SceneArt::Apply(platform::ui::Image& image, const std::string& relativePath, engine::Color fallback) {
    if (auto sprite = Load(relativePath)) {
        image.SetSprite(std::move(sprite));
        // White replaces any fallback colour an earlier call left on the image.
        image.SetColor(engine::Color::White());
    } else {
        image.SetColor(fallback);
    }
}

}  // namespace zorp::Project::Helper
