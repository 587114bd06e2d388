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
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct State {
    std::optional<std::string> path;
    json values = json::object();
    bool loaded = false;
    bool dirty = false;
};

State& Raw() {
    static State* state = [] {
        auto* created = new State();
        FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

void ReadFile(State& s) {
    s.values = json::object();
    s.dirty = false;
    s.loaded = true;
    std::ifstream in(*s.path, std::ios::binary);
    if (!in) return;  // nothing saved yet
    std::stringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Kept aside rather than overwritten by the next save, in case someone can mend it.
        const std::string aside = *s.path + ".corrupt";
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

State& S() {
    State& s = Raw();
    if (!s.path) s.path = (fs::path(Application::PersistentDataPath()) / Preferences::kFileName).string();
    if (!s.loaded) ReadFile(s);
    return s;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary file beside the target, then rename over it: a reader sees the old or the new file.
bool WriteAtomically(const std::string& path, const std::string& data, std::string& error) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder: " + ec.message();
        return false;
    }
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());  // owner read and write only
    if (fd < 0) {
        error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return false;
    }
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !ok) {
        error = std::string("cannot write: ") + std::strerror(ok ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot replace the file: ") + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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
    s.dirty = true;
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    const json& values = S().values;
    const auto it = values.find(key);
    return it != values.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
    State& s = S();
    s.values[key] = value;
    s.dirty = true;
}

bool Preferences::HasKey(const std::string& key) {
    return S().values.contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    State& s = S();
    if (s.values.erase(key) > 0) s.dirty = true;
}

void Preferences::DeleteAll() {
    State& s = S();
    s.values = json::object();
    s.dirty = true;
}

bool Preferences::Save() {
    State& s = Raw();
    if (!s.loaded || !s.dirty) return true;
    std::string error;
    if (!WriteAtomically(*s.path, s.values.dump(2) + "\n", error)) {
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
