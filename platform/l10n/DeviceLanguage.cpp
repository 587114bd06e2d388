/*
 * Reduces a locale string to one of two Chinese codes by splitting it into lower-case parts and
 * looking for script and region marks.
 */
#include "platform/l10n/DeviceLanguage.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform::l10n {

std::string DeviceLanguage::CodeFromLocale(std::string_view locale) {
    // Drop the encoding and the modifier: "zh_TW.UTF-8@x" -> "zh_TW".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Starts with one empty part, so parts[0] exists even for an empty locale.
    std::vector<std::string> parts(1);
    for (char c : locale) {
        if (c == '_' || c == '-') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (parts[0] != "zh") return kSimplifiedCode;
    bool traditional = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "hans") return kSimplifiedCode;  // an explicit script beats the region
        // Only noted, since "hans" may still follow: "zh-TW-Hans" ends as simplified.
        if (p == "hant" || p == "tw" || p == "hk" || p == "mo") traditional = true;
    }
    return traditional ? kTraditionalCode : kSimplifiedCode;
}

std::string DeviceLanguage::SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next is tried.
        if (value && *value) return value;
    }
    return {};
}

}  // namespace platform::l10n
