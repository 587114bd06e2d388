/*
 * Reads term tables from JSON and answers lookups by term and language code. LoadFolder passes
 * each file to LoadFile, which passes its text to Parse, and Parse merges the result into the
 * languages and terms already held. Later entries win over earlier ones, so the order of loading
 * matters. The Find methods return pointers into the table's own storage, which stay good only
 * while the table lives and the entry is kept.
 */
#include "platform/l10n/TermTable.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace platform::l10n {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

// Works in two passes over the parsed tree: the first only checks, the second only adds. Both
// top-level keys are optional, so "{}" succeeds and adds nothing.
bool TermTable::Parse(std::string_view json, std::string* error) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        SetError(error, "not a JSON object");
        return false;
    }
    // Check everything first, so that a bad table adds nothing.
    const auto languages = root.find("languages");
    const auto terms = root.find("terms");
    if (languages != root.end() && !languages->is_array()) {
        SetError(error, "\"languages\" is not a list");
        return false;
    }
    if (terms != root.end() && !terms->is_object()) {
        SetError(error, "\"terms\" is not an object");
        return false;
    }
    if (languages != root.end()) {
        for (const auto& language : *languages) {
            // A missing key yields the null default, which is not a string, so absent and wrongly
            // typed fields fail the same test.
            if (!language.is_object() || !language.value("name", nlohmann::json()).is_string() ||
                !language.value("code", nlohmann::json()).is_string()) {
                SetError(error, "a language needs a text \"name\" and \"code\"");
                return false;
            }
        }
    }
    if (terms != root.end()) {
        for (const auto& [term, entry] : terms->items()) {
            if (!entry.is_object()) {
                SetError(error, "term \"" + term + "\" is not an object");
                return false;
            }
            for (const auto& [key, value] : entry.items()) {
                if (!value.is_string()) {
                    SetError(error, "term \"" + term + "\": \"" + key + "\" is not a text");
                    return false;
                }
                // "type" is a reserved key within a term, so it cannot serve as a language code.
                if (key == "type" && value != "text" && value != "sprite") {
                    SetError(error, "term \"" + term + "\": unknown type " + value.get<std::string>());
                    return false;
                }
            }
        }
    }

    if (languages != root.end()) {
        for (const auto& language : *languages) {
            AddLanguage({language["name"].get<std::string>(), language["code"].get<std::string>()});
        }
    }
    if (terms != root.end()) {
        for (const auto& [term, entry] : terms->items()) {
            // The type follows the latest entry read for the term, and is Text when that entry
            // names none; translations, in contrast, merge code by code.
            const TermType type =
                entry.value("type", std::string("text")) == "sprite" ? TermType::Sprite : TermType::Text;
            // Finds or creates the row, so a term with an empty object still exists: Has is true
            // while Find gives null.
            Term& row = terms_[term];
            row.type = type;
            for (const auto& [code, value] : entry.items()) {
                if (code != "type") row.byCode[code] = value.get<std::string>();
            }
        }
    }
    return true;
}

bool TermTable::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read " + file.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    if (!Parse(text.str(), &reason)) {
        SetError(error, file.string() + ": " + reason);
        return false;
    }
    return true;
}

// A file that fails does not stop the others. The result is then false, yet the tables of the good
// files have been added, and the error joins the reasons with "; ".
bool TermTable::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (ec) {
        SetError(error, "cannot list " + folder.string() + ": " + ec.message());
        return false;
    }
    if (files.empty()) {
        SetError(error, "no term tables in " + folder.string());
        return false;
    }
    // Directory order is unspecified, so sorting makes merging repeatable: if a.json and b.json
    // both translate a term to zh-CN, the text of b.json wins.
    std::sort(files.begin(), files.end());
    bool all = true;
    std::string reasons;
    for (const auto& file : files) {
        std::string reason;
        if (!LoadFile(file, &reason)) {
            all = false;
            reasons += (reasons.empty() ? "" : "; ") + reason;
        }
    }
    if (!all) SetError(error, reasons);
    return all;
}

void TermTable::AddLanguage(Language language) {
    for (Language& known : languages_) {
        if (known.code == language.code) {
            known.name = std::move(language.name);
            return;
        }
    }
    languages_.push_back(std::move(language));
}

// The type belongs to the whole term, so this call sets it for the other languages' translations
// too. The code need not be a known language.
void TermTable::SetTerm(std::string term, const std::string& code, std::string translation, TermType type) {
    Term& row = terms_[std::move(term)];
    row.type = type;
    row.byCode[code] = std::move(translation);
}

// Names are not kept unique; the first match wins. The pointer goes bad when a new language makes
// the vector grow.
const Language* TermTable::FindByName(std::string_view name) const {
    for (const Language& language : languages_) {
        if (language.name == name) return &language;
    }
    return nullptr;
}

const Language* TermTable::FindByCode(std::string_view code) const {
    for (const Language& language : languages_) {
        if (language.code == code) return &language;
    }
    return nullptr;
}

const std::string* TermTable::Find(std::string_view term, std::string_view code) const {
    // The map's transparent comparison takes the string_view directly, without building a string.
    const auto row = terms_.find(term);
    if (row == terms_.end()) return nullptr;
    const auto text = row->second.byCode.find(code);
    return text == row->second.byCode.end() ? nullptr : &text->second;
}

// An unknown term counts as Text; use Has to tell the two apart.
TermType TermTable::Type(std::string_view term) const {
    const auto row = terms_.find(term);
    return row == terms_.end() ? TermType::Text : row->second.type;
}

// The terms come out sorted, as the map keeps them.
std::vector<std::string> TermTable::Terms() const {
    std::vector<std::string> all;
    all.reserve(terms_.size());
    for (const auto& [term, row] : terms_) all.push_back(term);
    return all;
}

}  // namespace platform::l10n
