#pragma once

#include <string>

namespace platform::l10n {

// A language of the term tables: its display name ("Chinese (Simplified)") and code ("zh-CN").
struct Language {
    std::string name;
    std::string code;

    friend bool operator==(const Language&, const Language&) = default;
};

}  // namespace platform::l10n
