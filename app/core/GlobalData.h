#pragma once

#include <optional>
#include <string>
#include <string_view>

// Constants shared across the app. Most are kept for the product's record and read by nobody;
// the language names, the skins' folder and the scene names are in use.
class GlobalData {
  public:
    static constexpr const char* PRODUCT_NO = "QL208";
    static constexpr const char* PRODUCT_NAME = "StarOrchard";
    // The store pages are not published yet.
    static constexpr const char* STORE_URL_CN = "";
    static constexpr const char* STORE_URL_TW = "";
    static constexpr const char* LANGUAGE_KEY = "Language";
    static constexpr const char* LANGUAGE_CODE_KEY = "LanguageCode";
    static constexpr const char* LANGUAGE_TW = "Chinese (Traditional)";
    static constexpr const char* LANGUAGE_CN = "Chinese (Simplified)";
    static constexpr float MUSIC_VOLUME = 0.5f;
    static constexpr float SOUND_VOLUME = 0.5f;
    static constexpr float UI_VOLUME = 0.5f;
    static constexpr const char* TEXTURE_FOLDER = "textures";
    static constexpr const char* RECORD_FOLDER = "records";
    static constexpr const char* SCREENSHOT_FOLDER = "screenshots";
    static constexpr const char* RECORD_PREFIX = "page-";
    static constexpr const char* SCREENSHOT_PREFIX = "page-";
    static constexpr const char* RECORD_SUFFIX = "";
    static constexpr const char* SCREENSHOT_SUFFIX = "";

    // Cleared while a screenshot preview is up.
    static inline bool CanExit = true;

    // The scenes that scene buttons open by the text of a member.
    enum class SceneName : int {
        Startup = 0,
        Loading = 1,
        Home = 2,
        Show = 3,
        Game = 4,
        Record = 5,
        Story = 6,
        Cloud = 7
    };

    // The member's name ("Home" for SceneName::Home); empty for a value outside the list.
    static std::string ToString(SceneName scene);
    // The member of that exact name.
    static std::optional<SceneName> ParseSceneName(std::string_view name);

    // "page-<index + 1>.jpg" / ".mp3": the index counts from 0.
    static std::string GetScreenshotFileName(int index);
    static std::string GetRecordFileName(int index);
    static bool CheckScreenshotFiles() { return false; }
    static bool CheckRecordFiles() { return false; }
};
