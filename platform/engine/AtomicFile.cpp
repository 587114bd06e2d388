/*
 * Writes a whole file by filling a uniquely named temporary beside the target and then renaming or
 * linking it into place. Write goes through create, write, flush and close, and the first step
 * that fails decides the outcome and removes the temporary. Once the file is in place, the folder
 * is flushed and temporaries left by other processes are swept up; trouble in those two steps does
 * not change the result. The only shared state is atomic: the replaceable write function and the
 * counter behind the names.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/engine/Log.h"

namespace platform::engine {
namespace {

namespace fs = std::filesystem;

// Null means the system's write.
std::atomic<AtomicFile::WriteFunction> g_write{nullptr};

ssize_t SystemWrite(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

// The error number is passed in, so callers must take it from errno before any clean-up call can
// overwrite it.
AtomicFile::Outcome Failed(int error, const std::string& what, const fs::path& path) {
    std::string step = "cannot " + what + " " + path.string();
    std::string message = step + ": " + std::strerror(error);
    return {error, std::move(step), std::move(message)};
}

// ".<name>.<pid>-<n>.tmp": hidden, never mistaken for the file itself or for another file's.
fs::path TemporaryFor(const fs::path& path) {
    static std::atomic<std::uint64_t> counter{0};
    return path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(++counter) + ".tmp");
}

// Whether `entry` is a temporary file of `name` left by another process (one killed part-way).
bool IsLeftOver(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size()) return false;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && !std::isdigit(static_cast<unsigned char>(middle[i]))) return false;
    }
    return middle.substr(0, dash) != std::to_string(::getpid());
}

// Returns 0 or an errno value. A short write continues where it stopped: if 4 of 10 bytes go out,
// the next call gets the remaining 6 from offset 4. An empty input writes nothing and succeeds.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    // Loaded once, so one file goes through the same function from start to end even if it is
    // swapped meanwhile.
    const AtomicFile::WriteFunction write = g_write.load();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = (write ? write : SystemWrite)(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Zero bytes of progress would otherwise loop forever, and errno is not set for it.
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Makes the rename or link last; a folder that cannot be flushed (some file systems refuse) still
// holds the new file.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        Log::Warning("AtomicFile: cannot flush the folder " + folder.string() + ": " + std::strerror(errno));
    }
    ::close(fd);
}

}  // namespace

AtomicFile::Outcome AtomicFile::Write(const fs::path& path, std::span<const std::uint8_t> bytes,
                                      const Options& options) {
    // A bare name such as "save" becomes "./save", since its parent path would be empty and could
    // not be opened or listed as a folder.
    const fs::path target = path.has_parent_path() ? path : fs::path(".") / path;
    const fs::path temporary = TemporaryFor(target);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, options.mode);
    if (fd < 0) return Failed(errno, "create a temporary file for", target);
    int error = WriteAll(fd, bytes.data(), bytes.size());
    std::string what = "write";
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
        what = "flush";
    }
    // The descriptor is closed in every case, but an earlier error takes precedence over one from
    // close.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        what = "close";
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Failed(error, what, target);
    }
    if (options.replace) {
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            // Kept before unlink, which may change errno.
            error = errno;
            ::unlink(temporary.c_str());
            return Failed(error, "replace", target);
        }
    } else {
        // link(2) fails rather than replace: a file placed meanwhile by someone else stays theirs.
        const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
        error = linked ? 0 : errno;
        ::unlink(temporary.c_str());
        if (!linked) return Failed(error, "place", target);
    }
    SyncFolder(target.parent_path());
    RemoveLeftOvers(target);
    return {};
}

AtomicFile::Outcome AtomicFile::Write(const fs::path& path, std::string_view bytes, const Options& options) {
    return Write(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options);
}

void AtomicFile::RemoveLeftOvers(const fs::path& path) {
    const fs::path target = path.has_parent_path() ? path : fs::path(".") / path;
    const std::string name = target.filename().string();
    std::error_code ec;
    // A folder that cannot be listed ends the loop quietly, and a file that cannot be removed is
    // skipped: this is only housekeeping.
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (IsLeftOver(it->path().filename().string(), name)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void AtomicFile::SetWriteFunction(WriteFunction write) {
    g_write.store(write);
}

}  // namespace platform::engine
