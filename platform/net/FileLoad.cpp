/*
 * Loads textures and audio clips from local files without holding up the main loop. The callback
 * versions supply a read-and-decode function to Start, which runs it on a worker and delivers the
 * outcome through a second lambda; the task versions wrap the callback versions. Loads share a
 * generation counter, noted at the start and compared at delivery, which is how late results are
 * recognised.
 */
#include "platform/net/FileLoad.h"

#include <atomic>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/async/TaskCompletionSource.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/Wav.h"

namespace platform::net {
namespace {

using engine::Log;

// Bumped by every frame-loop reset: a load finishing after one belongs to a finished run.
std::atomic<std::uint64_t>& Generation() {
    static std::atomic<std::uint64_t> generation{0};
    // The static initialiser registers the reset hook once, on the first call. Start calls this
    // before queueing work, so the hook is in place before the first load is in flight.
    static const bool hooked = [] {
        engine::FrameLoop::Get().OnReset([] { ++generation; });
        return true;
    }();
    (void)hooked;
    return generation;
}

// Reads a whole file, or returns nothing and sets error. The size limit is checked before the
// buffer is allocated, and a file that shrinks in between ends as a read error.
std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // The error_code overloads do not throw on file system errors; a directory is turned away here
    // just like a missing path.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    if (size > FileLoad::MaxFileBytes) {
        error = "file too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and returns an empty vector, which is not a failure at this
    // level.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "read error";
        return std::nullopt;
    }
    return bytes;
}

// Runs `load` on a worker and hands its result to `done` on the main loop.
template <class T>
void Start(const std::string& url,
           std::function<std::shared_ptr<T>(const std::filesystem::path&, std::string&)> load,
           std::function<void(std::shared_ptr<T>)> done) {
    const std::uint64_t generation = Generation().load();
    // Both lambdas capture by copy, so the result and error travel in shared boxes: the worker
    // fills them and the main loop reads them afterwards.
    auto result = std::make_shared<std::shared_ptr<T>>();
    auto error = std::make_shared<std::string>();
    const auto path = FileLoad::PathOf(url);
    async::ThreadPool::Get().Run(
        [=] {
            if (!path) {
                *error = "not a file URL";
                return;
            }
            *result = load(*path, *error);
        },
        [=, done = std::move(done)] {
            // A stale load neither logs nor calls done.
            if (Generation().load() != generation) return;
            if (!*result) Log::Warning("FileLoad: cannot load '" + url + "': " + *error);
            if (done) done(std::move(*result));
        });
}

}  // namespace

std::optional<std::filesystem::path> FileLoad::PathOf(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    return std::filesystem::path(url.substr(scheme.size()));
}

void FileLoad::LoadTexture(const std::string& url, TextureCallback done) {
    Start<engine::Texture2D>(
        url,
        [](const std::filesystem::path& path, std::string& error) -> std::shared_ptr<engine::Texture2D> {
            auto bytes = ReadAll(path, error);
            if (!bytes) return nullptr;
            auto texture = media::ImageConversion::LoadImage(*bytes, &error);
            if (texture) texture->SetName(path.stem().string());
            return texture;
        },
        std::move(done));
}

void FileLoad::LoadAudioClip(const std::string& url, AudioType type, ClipCallback done) {
    Start<media::AudioClip>(
        url,
        [type](const std::filesystem::path& path, std::string& error) -> std::shared_ptr<media::AudioClip> {
            auto bytes = ReadAll(path, error);
            if (!bytes) return nullptr;
            const std::string name = path.stem().string();
            // The size test comes first so that a shorter file is not read past its end.
            const bool riff = bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "RIFF");
            // A stated type wins over the content; with Unknown, whatever does not start with
            // "RIFF" goes to the MP3 decoder.
            const AudioType kind =
                type != AudioType::Unknown ? type : (riff ? AudioType::WAV : AudioType::MPEG);
            return kind == AudioType::WAV ? media::Wav::Decode(*bytes, name, &error)
                                          : media::Mp3Decoder::Decode(*bytes, name, &error);
        },
        std::move(done));
}

async::Task<std::shared_ptr<engine::Texture2D>> FileLoad::LoadTextureAsync(const std::string& url) {
    async::TaskCompletionSource<std::shared_ptr<engine::Texture2D>> source;
    // The callback holds its own copy of source because the local one is gone when a later frame
    // delivers. This relies on copies completing the same task.
    LoadTexture(url, [source](std::shared_ptr<engine::Texture2D> texture) mutable {
        source.TrySetResult(std::move(texture));
    });
    return source.Task();
}

async::Task<std::shared_ptr<media::AudioClip>> FileLoad::LoadAudioClipAsync(const std::string& url,
                                                                            AudioType type) {
    async::TaskCompletionSource<std::shared_ptr<media::AudioClip>> source;
    LoadAudioClip(url, type, [source](std::shared_ptr<media::AudioClip> clip) mutable {
        // A failed load completes the task with a null clip, so awaiting code must check for null.
        source.TrySetResult(std::move(clip));
    });
    return source.Task();
}

}  // namespace platform::net
