#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/l10n/Language.h"
#include "platform/l10n/TermType.h"

namespace platform::l10n {

// Languages and the translations of every term in each of them.
//
// The JSON form (one file may hold several languages; several files merge):
//   { "languages": [ { "name": "Chinese (Simplified)", "code": "zh-CN" }, ... ],
//     "terms": { "app/name": { "zh-CN": "...", "zh-TW": "..." },
//                "some/picture": { "type": "sprite", "zh-CN": "sprite-name", ... } } }
class TermTable {
  public:
    // False, with the reason in `error`, when the text is not a table; nothing is added then.
    bool Parse(std::string_view json, std::string* error = nullptr);
    bool LoadFile(const std::filesystem::path& file, std::string* error = nullptr);
    // Every *.json file of `folder`, in name order.
    bool LoadFolder(const std::filesystem::path& folder, std::string* error = nullptr);

    // A language already known by code keeps its place and takes the new name.
    void AddLanguage(Language language);
    void SetTerm(std::string term, const std::string& code, std::string translation,
                 TermType type = TermType::Text);

    const std::vector<Language>& Languages() const { return languages_; }
    const Language* FindByName(std::string_view name) const;
    const Language* FindByCode(std::string_view code) const;

    // Null when the term, or its translation in that language, is missing.
    const std::string* Find(std::string_view term, std::string_view code) const;
    bool Has(std::string_view term) const { return terms_.find(term) != terms_.end(); }
    TermType Type(std::string_view term) const;
    std::vector<std::string> Terms() const;
    bool Empty() const { return terms_.empty() && languages_.empty(); }

  private:
    struct Term {
        TermType type = TermType::Text;
        std::map<std::string, std::string, std::less<>> byCode;
    };

    std::vector<Language> languages_;
    std::map<std::string, Term, std::less<>> terms_;
};

}  // namespace platform::l10n
