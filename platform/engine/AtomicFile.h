#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform::engine {

// Whole-file replacement that survives a kill or a power cut at any moment: the bytes go to a
// temporary file in the target's folder, which is flushed to disk and then renamed over the
// target, and the folder is flushed so that the rename itself lasts. A reader finds the old file
// or the new one, never a torn or empty one; on failure the old file is kept and the temporary
// file removed. Every saver of the app writes through here. Safe to call from any thread.
class AtomicFile {
  public:
    struct Options {
        // Permission bits of a new file (the process umask applies); owner-only by default.
        mode_t mode = 0600;
        // False: place the file only where none exists yet (an existing file is never touched,
        // and the outcome's error is EEXIST).
        bool replace = true;
    };

    struct Outcome {
        int error = 0;        // errno of the step that failed; 0 when the file was written
        std::string step;     // what failed, with the path: "cannot write /a/b"
        std::string message;  // the step and the system's reason
        explicit operator bool() const { return error == 0; }
    };

    // The folder must exist.
    static Outcome Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         const Options& options);
    static Outcome Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
        return Write(path, bytes, Options{});
    }
    static Outcome Write(const std::filesystem::path& path, std::string_view bytes, const Options& options);
    static Outcome Write(const std::filesystem::path& path, std::string_view bytes) {
        return Write(path, bytes, Options{});
    }

    // Removes the temporary files of `path` that another process left when it died part-way. Each
    // write does this for its own file; a file that is only written once calls it when read.
    static void RemoveLeftOvers(const std::filesystem::path& path);

    // The write(2) every file write goes through. Tests put a failing or counting one in place to
    // play a full disk or a kill part-way; nullptr restores the system's.
    using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
    static void SetWriteFunction(WriteFunction write);
};

}  // namespace platform::engine
