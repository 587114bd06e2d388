#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/async/Task.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioClip.h"

namespace zorp::Project::Helper {

// The child's works as files in the app's data folder: one recording ("Record/page-N.mp3") and
// one picture ("Picture/page-N.jpg") per page, and coloured pictures ("Coloring/<name>.jpg").
//
// Every file is written to a temporary file in its folder and renamed over the old one only
// when complete, so a failed save keeps the last good file and a load never sees half a file.
// Recordings encode on the thread pool; of overlapping saves of one file the last one started
// wins, whichever finishes first.
class FileHelper {
  public:
    using AudioClip = platform::media::AudioClip;
    using Texture2D = platform::engine::Texture2D;
    template <class T>
    using Task = platform::async::Task<T>;

    static constexpr const char* RecordFolder = "Record";
    static constexpr const char* PictureFolder = "Picture";
    static constexpr const char* ColoringFolder = "Coloring";
    static constexpr int JpegQuality = 75;

    // Whether the recording of every page from..to exists; stops at the first missing one.
    static bool HasAllRecorded(int from, int to);

    // Returns at once: the clip is read now, encoded (MP3, LAME preset V9) and written on a worker.
    // A failure there is logged; the page keeps its previous file.
    static void SaveRecordClip(int index, const std::shared_ptr<AudioClip>& clip);
    // Synchronous JPEG (quality 75) saves; file-system errors are thrown to the caller.
    static void SavePicture(int index, const Texture2D& texture);
    // `name` must be a plain file name (no folders); std::invalid_argument otherwise.
    static void SaveColorTexture(const std::string& name, const Texture2D& texture);

    // A file that does not exist, or cannot be read or decoded, loads as null.
    static Task<std::shared_ptr<AudioClip>> GetRecord(int index);
    static Task<std::shared_ptr<Texture2D>> GetPicture(int index);
    static Task<std::shared_ptr<Texture2D>> GetColorTexture(const std::string& name);

    // Path lookups: each creates its folder and logs the path and what exists.
    static std::string GetRecordClipFullPath(int index);
    static std::string GetPictureFullPath(int index);
    static std::string GetColorTextureFullPath(const std::string& name);
    static std::string GetFullPath(const std::string& name, const std::string& folder,
                                   const std::string& extension);
    static Task<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& fullPath);
    static Task<std::shared_ptr<Texture2D>> LoadTexture(const std::string& fullPath);

    // The recording save behind SaveRecordClip, to any path.
    static void SaveRecording(const std::shared_ptr<AudioClip>& clip, const std::filesystem::path& path);
    // Writes `bytes` to a temporary file beside `path` (owner-only permissions), then renames it
    // over `path`. Throws std::system_error; the temporary file never stays behind.
    static void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

    // The app's persistent data folder.
    static std::filesystem::path DataFolder();
};

}  // namespace zorp::Project::Helper
