#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/Task.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioClip.h"

namespace platform::net {

enum class AudioType { Unknown, MPEG, WAV };

// Loads of local files by "file://" URL into textures and clips. The file is read and decoded on
// the thread pool; the callback runs on the main loop at the start of a later frame. A missing,
// unreadable or undecodable file (or a URL that is not a file URL) gives null and a warning line.
// Results of loads started before a frame-loop reset are dropped.
class FileLoad {
  public:
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;
    using ClipCallback = std::function<void(std::shared_ptr<media::AudioClip>)>;

    // PNG or JPEG, told apart by content; the texture has no mipmaps and is named after
    // the file without its extension.
    static void LoadTexture(const std::string& url, TextureCallback done);
    // MPEG or WAV as asked (Unknown: told apart by content); the clip has the file's name without
    // its extension.
    static void LoadAudioClip(const std::string& url, AudioType type, ClipCallback done);

    // The same as tasks that complete with the texture or clip, or null. A loop reset abandons them.
    static async::Task<std::shared_ptr<engine::Texture2D>> LoadTextureAsync(const std::string& url);
    static async::Task<std::shared_ptr<media::AudioClip>> LoadAudioClipAsync(const std::string& url,
                                                                             AudioType type);

    // The path of a "file://" URL (the rest of the URL as it is); nothing for other URLs.
    static std::optional<std::filesystem::path> PathOf(const std::string& url);
    static std::string UrlOf(const std::filesystem::path& path) { return "file://" + path.string(); }

    // Largest file a load reads, against runaway allocations.
    static constexpr std::uintmax_t MaxFileBytes = std::uintmax_t{256} << 20;
};

}  // namespace platform::net
