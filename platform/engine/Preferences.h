#pragma once

#include <string>

namespace platform::engine {

// Strings and integers by key, kept in a JSON file ("preferences.json" in the app's data folder
// unless Load names another). Read at first use; written at the end of every frame in which
// something changed, on focus loss, pause and quit, and by Save: to a temporary file in the same
// folder that then replaces the old one, readable by the owner only. A corrupt file is reported
// with an error line, kept aside under the first free name of "<file>.corrupt", ".corrupt.1", ...
// and read as empty. A file that exists but cannot be read (no permission, a read error, not a
// regular file, too large) is reported, read as empty and never overwritten in this run.
// Main thread only.
class Preferences {
  public:
    static constexpr const char* kFileName = "preferences.json";

    // A key holding the other kind of value answers the default.
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes unsaved changes; false (with an error line) when the file could not be written.
    static bool Save();
    // Uses `path` from now on and reads it (unsaved changes to the old file are dropped).
    static void Load(const std::string& path);
    static std::string Path();
};

}  // namespace platform::engine
