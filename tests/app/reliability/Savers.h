#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace reliability {

// One of the app's savers, run as the app runs it, writing content that depends only on the
// generation `g` (so a file can be compared with the same save made elsewhere).
struct Saver {
    std::string name;
    // The files it writes, relative to the data folder.
    std::vector<std::string> files;
    // Saves generation g (g >= 1) into the current data folder; gives what the caller saw of a
    // failure (an exception, a false result, or for the savers that only log, the error line),
    // empty when it reported success.
    std::function<std::string(int g)> save;
};

std::vector<Saver> Savers();

// Preferences keys written by the preferences saver.
inline constexpr const char* kGenerationKey = "Generation";
inline constexpr const char* kPasswordKey = "UserPasswordKey";
inline std::string Secret(int g) {
    return "secret-" + std::to_string(g);
}

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace reliability
