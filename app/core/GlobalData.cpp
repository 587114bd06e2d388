/*
 * Translates scene names to and from text through one shared table, and builds numbered file names
 * for screenshots and recordings.
 */
#include "app/core/GlobalData.h"

#include <array>
#include <utility>

namespace {

// A new scene needs a row here and a larger array size; without the row, ToString gives an empty
// string and ParseSceneName nothing. Both search by value, so the order of rows does not matter.
constexpr std::array<std::pair<GlobalData::SceneName, const char*>, 8> kSceneNames{{
    {GlobalData::SceneName::Startup, "Startup"},
    {GlobalData::SceneName::Loading, "Loading"},
    {GlobalData::SceneName::Home, "Home"},
    {GlobalData::SceneName::Show, "Show"},
    {GlobalData::SceneName::Game, "Game"},
    {GlobalData::SceneName::Record, "Record"},
    {GlobalData::SceneName::Story, "Story"},
    {GlobalData::SceneName::Cloud, "Cloud"},
}};

// Index 0 with the prefix "page-" gives "page-1.jpg".
std::string FileName(const char* prefix, int index, const char* suffix, const char* extension) {
    return std::string(prefix) + std::to_string(index + 1) + suffix + "." + extension;
}

}  // namespace

std::string GlobalData::ToString(SceneName scene) {
    for (const auto& [value, name] : kSceneNames) {
        if (value == scene) return name;
    }
    return {};
}

// The match is case-sensitive: "home" finds nothing.
std::optional<GlobalData::SceneName> GlobalData::ParseSceneName(std::string_view name) {
    for (const auto& [value, text] : kSceneNames) {
        if (name == text) return value;
    }
    return std::nullopt;
}

std::string GlobalData::GetScreenshotFileName(int index) {
    return FileName(SCREENSHOT_PREFIX, index, SCREENSHOT_SUFFIX, "jpg");
}

std::string GlobalData::GetRecordFileName(int index) {
    return FileName(RECORD_PREFIX, index, RECORD_SUFFIX, "mp3");
}
