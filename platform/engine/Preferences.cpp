#include "platform/engine/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Larger files are not ours: a preferences file holds a few dozen short entries.
constexpr off_t kMaxFileBytes = 4 << 20;

struct State {
    std::optional<std::string> path;
    json values = json::object();
    bool loaded = false;
    bool dirty = false;
    // The file exists but could not be read: it is never overwritten in this run.
    bool unreadable = false;
    HookId saveHook = 0;
    std::uint64_t saveHookGeneration = 0;
};

State& Raw() {
    static State* state = [] {
        auto* created = new State();
        FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

// The first free name beside `path` for a corrupt file kept aside: ".corrupt", ".corrupt.1", ...
std::string AsideName(const std::string& path) {
    std::error_code ec;
    std::string aside = path + ".corrupt";
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) {
        aside = path + ".corrupt." + std::to_string(n);
    }
    return aside;
}

// The whole file, or nothing with `error` set; a missing file is no error. Only a regular file of
// sane size is read, opened without blocking so that a FIFO cannot hang the start.
std::optional<std::string> ReadWhole(const std::string& path, bool& missing, std::string& error) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
        } else {
            error = std::strerror(errno);
        }
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
    } else if (info.st_size > kMaxFileBytes) {
        error = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        std::string data;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0) {
                if (errno == EINTR) continue;
                error = std::strerror(errno);
                break;
            }
            if (n == 0) {
                text = std::move(data);
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
            if (data.size() > static_cast<std::size_t>(kMaxFileBytes)) {
                error = "it grew while being read";
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

void ReadFile(State& s) {
    s.values = json::object();
    s.dirty = false;
    s.loaded = true;
    s.unreadable = false;
    bool missing = false;
    std::string error;
    const std::optional<std::string> text = ReadWhole(*s.path, missing, error);
    if (missing) return;  // nothing saved yet
    if (!text) {
        s.unreadable = true;
        Log::Error("Preferences: '" + *s.path + "' cannot be read (" + error +
                   "); starting empty and leaving it as it is");
        return;
    }
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Kept aside rather than overwritten by the next save, in case someone can mend it.
        const std::string aside = AsideName(*s.path);
        std::error_code ec;
        fs::rename(*s.path, aside, ec);
        Log::Error("Preferences: '" + *s.path + "' is not a readable preferences file; starting empty" +
                   (ec ? std::string() : " (kept as '" + aside + "')"));
        return;
    }
    for (auto& [key, value] : parsed.items()) {
        const bool isInt = value.is_number_integer() &&
                           value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                           value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (value.is_string() || isInt) {
            s.values[key] = value;
        } else {
            Log::Warning("Preferences: ignoring the entry '" + key + "' of an unknown kind");
        }
    }
}

// Changes are written at the end of the frame they were made in, so a crash or a kill loses
// nothing that was set before the last frame ended.
void Changed(State& s) {
    s.dirty = true;
    FrameLoop& loop = FrameLoop::Get();
    if (s.saveHook != 0 && s.saveHookGeneration == loop.Generation()) return;
    s.saveHookGeneration = loop.Generation();
    s.saveHook = loop.Add(
        Phase::EndOfFrame, [] { Preferences::Save(); }, std::numeric_limits<int>::max());
}

State& S() {
    State& s = Raw();
    if (!s.path) s.path = (fs::path(Application::PersistentDataPath()) / Preferences::kFileName).string();
    if (!s.loaded) ReadFile(s);
    return s;
}

// The folder is made first: the data folder may not exist before the first save.
bool WriteFile(const std::string& path, const std::string& data, std::string& error) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder: " + ec.message();
        return false;
    }
    const AtomicFile::Outcome written = AtomicFile::Write(target, data);
    if (!written) error = written.message;
    return static_cast<bool>(written);
}

}  // namespace

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    const json& values = S().values;
    const auto it = values.find(key);
    return it != values.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    State& s = S();
    s.values[key] = value;
    Changed(s);
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    const json& values = S().values;
    const auto it = values.find(key);
    return it != values.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
    State& s = S();
    s.values[key] = value;
    Changed(s);
}

bool Preferences::HasKey(const std::string& key) {
    return S().values.contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    State& s = S();
    if (s.values.erase(key) > 0) Changed(s);
}

void Preferences::DeleteAll() {
    State& s = S();
    s.values = json::object();
    Changed(s);
}

bool Preferences::Save() {
    State& s = Raw();
    if (!s.loaded || !s.dirty) return true;
    if (s.unreadable) {
        Log::Error("Preferences: '" + *s.path + "' could not be read at start, so it is not overwritten");
        s.dirty = false;  // said once per change, not once per frame
        return false;
    }
    std::string error;
    if (!WriteFile(*s.path, s.values.dump(2) + "\n", error)) {
        Log::Error("Preferences: '" + *s.path + "' was not saved: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

void Preferences::Load(const std::string& path) {
    State& s = Raw();
    s.path = path;
    ReadFile(s);
}

std::string Preferences::Path() {
    State& s = Raw();
    if (!s.path) s.path = (fs::path(Application::PersistentDataPath()) / kFileName).string();
    return *s.path;
}

}  // namespace platform::engine
