#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/l10n/Language.h"
#include "platform/l10n/TermType.h"
#include "platform/rx/Observable.h"

namespace platform::l10n {

class ParameterSet;
class TermTable;

// Translation of terms in the current language (main thread). The tables load on first use from
// the packaged assets' "l10n" folder unless Initialize was called; the language at start is the
// device's (see SetDeviceLanguageProvider), else the first of the tables. A loop reset forgets the
// tables, the language, the subscribers and the provider, so each test starts afresh.
class LocalizationManager {
  public:
    static std::filesystem::path DefaultTableFolder();

    // Loads every table of `folder` in place of the current ones and selects the device language.
    // False (with an error line) when the folder holds no readable table; the tables are then empty.
    static bool Initialize(const std::filesystem::path& folder = DefaultTableFolder());
    // Uses `table` in place of the current ones and selects the device language.
    static void Initialize(const TermTable& table);

    // Where the device language comes from at start: a locale or a code ("zh_HK.UTF-8", "zh-TW").
    // Empty: the system locale.
    static void SetDeviceLanguageProvider(std::function<std::string()> provider);
    static std::string DeviceLanguageCode();

    // The translation in the current language. A missing term (or a term without a translation in
    // this language) gives the term itself, and is logged once per term and language.
    static std::string GetTranslation(std::string_view term);
    // The same, with the named parameters of `parameters` filled in (none when null).
    static std::string GetTranslation(std::string_view term, const ParameterSet* parameters);
    // In a given language (by code or name); false when there is none, without a log line.
    static bool TryGetTranslation(std::string_view term, std::string& out, std::string_view language = {});
    static bool HasTerm(std::string_view term);
    static TermType GetTermType(std::string_view term);
    static std::vector<std::string> Terms();

    static std::vector<Language> Languages();
    static std::string CurrentLanguage();      // "Chinese (Simplified)"
    static std::string CurrentLanguageCode();  // "zh-CN"
    // False (with a warning) for a language the tables do not have; the language stays then.
    static bool SetCurrentLanguage(std::string_view name);
    static bool SetCurrentLanguageCode(std::string_view code);

    // The new language's name after every change of language, synchronously, in subscription
    // order; setting the current language again tells nobody.
    static rx::Observable<std::string> OnLanguageChanged();
};

}  // namespace platform::l10n
