#pragma once

#include <string>
#include <string_view>

namespace platform::l10n {

// The language the device runs in, as one of the app's two codes.
class DeviceLanguage {
  public:
    static constexpr const char* kSimplifiedCode = "zh-CN";
    static constexpr const char* kTraditionalCode = "zh-TW";

    // A POSIX locale ("zh_TW.UTF-8") or a language tag ("zh-Hant-HK") to a code: Chinese of Taiwan,
    // Hong Kong or Macao, or in traditional script, gives "zh-TW"; anything else "zh-CN".
    static std::string CodeFromLocale(std::string_view locale);
    // The system's message locale: LC_ALL, else LC_MESSAGES, else LANG; empty when none is set.
    static std::string SystemLocale();
    static std::string SystemCode() { return CodeFromLocale(SystemLocale()); }
};

}  // namespace platform::l10n
