/*
 * Keeps recordings, pictures and coloured pictures as MP3 and JPEG files and loads them back.
 * Savers and getters by page or name share the same path functions, which also create the folder.
 * Pictures are encoded and written on the calling thread; a recording is first turned into WAV
 * bytes there and then encoded on the thread pool, where numbers shared through Order() settle
 * which of several overlapping saves may replace the file. Both routes end in WriteOrThrow.
 */
#include "app/helpers/FileHelper.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/async/ThreadPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Mp3Writer.h"
#include "platform/media/Wav.h"
#include "platform/net/FileLoad.h"

namespace zorp::Project::Helper {
namespace {

namespace fs = std::filesystem;
using platform::engine::Log;

const char* Bool(bool value) {
    return value ? "True" : "False";
}

// Orders recording saves per file: each save gets the next number when it starts, and a save
// replaces the file only if no later-started save has replaced it already.
struct SaveOrder {
    // Guards both maps and is also held while a recording is written, so the comparison of numbers
    // and the replacement of the file form one step.
    std::mutex mutex;
    // The last number handed out for each path; a path not seen before starts from 0, so its first
    // save is number 1.
    std::map<std::string, std::uint64_t> started;
    // The number of the newest save that was written successfully for each path.
    std::map<std::string, std::uint64_t> committed;
};

// A local static is initialised once even when threads race to it, so the caller and the workers
// share one set of numbers.
SaveOrder& Order() {
    static SaveOrder order;
    return order;
}

// Keeps a name from leading out of its folder: "a/b", "..\x" and ".." are all refused. Backslashes
// are looked for explicitly because fs::path treats them as separators only on Windows.
void CheckPlainName(const std::string& name) {
    const fs::path path(name);
    if (name.empty() || name == "." || name == ".." || path.has_parent_path() || path.is_absolute() ||
        name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        throw std::invalid_argument("FileHelper: '" + name + "' is not a plain file name");
    }
}

// Turns a failed outcome into an exception that carries the error number and the step that failed.
void WriteOrThrow(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const platform::engine::AtomicFile::Outcome written = platform::engine::AtomicFile::Write(path, bytes);
    if (!written) throw std::system_error(written.error, std::generic_category(), written.step);
}

}  // namespace

fs::path FileHelper::DataFolder() {
    return platform::engine::Application::PersistentDataPath();
}

std::string FileHelper::GetFullPath(const std::string& name, const std::string& folder,
                                    const std::string& extension) {
    const fs::path directory = DataFolder() / folder;
    std::error_code ec;
    // Errors go into ec instead of being thrown, so a path is returned even when the folder could
    // not be created; the log lines below then show the folder as absent.
    if (!fs::is_directory(directory, ec)) fs::create_directories(directory, ec);
    const std::string fullPath = (directory / (name + "." + extension)).string();
    Log::Info("fullPath:" + fullPath);
    Log::Info(std::string("directory exists:") + Bool(fs::is_directory(directory, ec)));
    Log::Info(std::string("file exists:") + Bool(fs::exists(fullPath, ec)));
    return fullPath;
}

std::string FileHelper::GetRecordClipFullPath(int index) {
    return GetFullPath("page-" + std::to_string(index), RecordFolder, "mp3");
}

std::string FileHelper::GetPictureFullPath(int index) {
    return GetFullPath("page-" + std::to_string(index), PictureFolder, "jpg");
}

std::string FileHelper::GetColorTextureFullPath(const std::string& name) {
    // Checked before the path is built, which covers saving and loading alike.
    CheckPlainName(name);
    return GetFullPath(name, ColoringFolder, "jpg");
}

bool FileHelper::HasAllRecorded(int from, int to) {
    // The counter is 64 bits wide so that it can pass a `to` equal to the largest int and end the
    // loop. An empty range, with from above to, counts as all recorded.
    for (std::int64_t page = from; page <= to; ++page) {
        std::error_code ec;
        if (!fs::is_regular_file(GetRecordClipFullPath(static_cast<int>(page)), ec)) return false;
    }
    return true;
}

void FileHelper::WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    WriteOrThrow(path, bytes);
}

void FileHelper::SaveRecording(const std::shared_ptr<AudioClip>& clip, const fs::path& path) {
    if (!clip) throw std::invalid_argument("FileHelper: no clip to save");
    // The clip is read here, on the main thread; the worker only sees its own bytes.
    auto wave = std::make_shared<std::vector<std::uint8_t>>(platform::media::Wav::Encode(*clip));
    // Normalised so that spellings such as "a/./b.mp3" and "a/b.mp3" share one sequence of
    // numbers.
    const std::string key = fs::absolute(path).lexically_normal().string();
    std::uint64_t number;
    {
        SaveOrder& order = Order();
        std::lock_guard lock(order.mutex);
        // Taken before the work is submitted, so the numbers follow the order of the calls and not
        // the order in which workers begin.
        number = ++order.started[key];
    }
    // The task captures its own copies and a shared pointer to the WAV bytes, so it does not
    // depend on the caller's clip or path staying alive.
    platform::async::ThreadPool::Get().Submit([wave, path, key, number] {
        try {
            const auto pcm = platform::media::Wav::Read(*wave);
            if (!pcm) throw std::runtime_error("the recording could not be read back as PCM");
            platform::media::Mp3Writer writer(pcm->sampleRate, pcm->channels);
            writer.Write(pcm->samples);
            const auto mp3 = writer.Finish();
            // Written under the lock so that a later-started save, once written, is never replaced
            // by an earlier one that finished encoding after it.
            SaveOrder& order = Order();
            std::lock_guard lock(order.mutex);
            // With saves 1 and 2 overlapping: if 2 is written first, committed is 2 and save 1
            // gives up; if 1 is written first, 2 replaces it. The entry starts at 0, below any
            // number handed out.
            std::uint64_t& committed = order.committed[key];
            if (number < committed) return;  // a later save has already replaced the file
            WriteOrThrow(path, mp3);
            // Set only after the write succeeded: if save 2 throws, committed stays lower and save
            // 1 may still be written.
            committed = number;
        } catch (...) {
            // The caller has long returned, so the log is the only place where a failure is
            // reported.
            Log::Error("FileHelper: saving the recording " + path.string() +
                       " failed: " + platform::engine::DescribeException(std::current_exception()));
        }
    });
}

void FileHelper::SaveRecordClip(int index, const std::shared_ptr<AudioClip>& clip) {
    SaveRecording(clip, GetRecordClipFullPath(index));
}

void FileHelper::SavePicture(int index, const Texture2D& texture) {
    WriteFileAtomically(GetPictureFullPath(index),
                        platform::media::ImageConversion::EncodeToJPG(texture, JpegQuality));
}

void FileHelper::SaveColorTexture(const std::string& name, const Texture2D& texture) {
    WriteFileAtomically(GetColorTextureFullPath(name),
                        platform::media::ImageConversion::EncodeToJPG(texture, JpegQuality));
}

FileHelper::Task<std::shared_ptr<FileHelper::AudioClip>> FileHelper::LoadAudioClip(
    const std::string& fullPath) {
    return platform::net::FileLoad::LoadAudioClipAsync("file://" + fullPath, platform::net::AudioType::MPEG);
}

FileHelper::Task<std::shared_ptr<FileHelper::Texture2D>> FileHelper::LoadTexture(
    const std::string& fullPath) {
    return platform::net::FileLoad::LoadTextureAsync("file://" + fullPath);
}

namespace {

// Completes at once with null when no regular file is at the path, so a page without a saved work
// does not go through the loader. A failing file-system query counts as no file.
template <class T, class Load>
platform::async::Task<std::shared_ptr<T>> LoadIfPresent(const std::string& fullPath, Load load) {
    std::error_code ec;
    if (!fs::is_regular_file(fullPath, ec))
        return platform::async::Task<std::shared_ptr<T>>::FromResult(nullptr);
    return load(fullPath);
}

}  // namespace

FileHelper::Task<std::shared_ptr<FileHelper::AudioClip>> FileHelper::GetRecord(int index) {
    return LoadIfPresent<AudioClip>(GetRecordClipFullPath(index), LoadAudioClip);
}

FileHelper::Task<std::shared_ptr<FileHelper::Texture2D>> FileHelper::GetPicture(int index) {
    return LoadIfPresent<Texture2D>(GetPictureFullPath(index), LoadTexture);
}

FileHelper::Task<std::shared_ptr<FileHelper::Texture2D>> FileHelper::GetColorTexture(
    const std::string& name) {
    return LoadIfPresent<Texture2D>(GetColorTextureFullPath(name), LoadTexture);
}

}  // namespace zorp::Project::Helper
