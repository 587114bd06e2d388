/*
 * Turns asset names into sprites and clips, read from disk on each call; nothing is kept here, so
 * asking twice reads and decodes twice. Both loaders take the same path: check the name, build the
 * full path under the streaming assets folder, read the bytes, decode them. A refused name or a
 * failed step ends in null, with a warning unless the name was empty.
 */
#include "app/games/GameAssets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Wav.h"

namespace zorp::Games {
namespace {

namespace fs = std::filesystem;

// Replaces whatever bytes held. False means the file could not be opened; an empty file still
// counts as read and is left to the decoder.
bool ReadAll(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Only plain relative paths inside the assets folder.
bool IsPlainRelative(const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || path.empty()) return false;
    // Compares whole path parts: "cards/../a.png" is refused although it would stay inside, while
    // "..cards/a.png" passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<platform::engine::Sprite> GameAssets::LoadSprite(const std::string& relativePath) {
    if (relativePath.empty()) return nullptr;
    if (!IsPlainRelative(relativePath)) {
        platform::engine::Log::Warning("Games: picture path \"" + relativePath +
                                       "\" is not inside the assets; none shown");
        return nullptr;
    }
    const fs::path path = fs::path(platform::engine::Application::StreamingAssetsPath()) / relativePath;
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<platform::engine::Texture2D> texture;
    // An unread file leaves texture null, so the one check below covers it as well as a null from
    // the decoder.
    if (ReadAll(path, bytes)) texture = platform::media::ImageConversion::LoadImage(bytes);
    if (!texture) {
        platform::engine::Log::Warning("Games: no picture at " + path.string() + "; none shown");
        return nullptr;
    }
    return platform::engine::Sprite::Create(
        texture, platform::engine::Rect(0.0f, 0.0f, static_cast<float>(texture->Width()),
                                        static_cast<float>(texture->Height())));
}

std::shared_ptr<platform::media::AudioClip> GameAssets::LoadClip(const std::string& clipName) {
    if (clipName.empty()) return nullptr;
    // A slash would pass the path check, so it is refused separately: "cards/ding" is no clip
    // name. The ".wav" is added below, so names come without it.
    if (!IsPlainRelative(clipName) || clipName.find('/') != std::string::npos) {
        platform::engine::Log::Warning("Games: clip name \"" + clipName +
                                       "\" is not a plain name; it stays silent");
        return nullptr;
    }
    const fs::path path =
        fs::path(platform::engine::Application::StreamingAssetsPath()) / "Sounds" / (clipName + ".wav");
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<platform::media::AudioClip> clip;
    if (ReadAll(path, bytes)) clip = platform::media::Wav::Decode(bytes, clipName);
    if (!clip) platform::engine::Log::Warning("Games: no clip at " + path.string() + "; it stays silent");
    return clip;
}

}  // namespace zorp::Games
