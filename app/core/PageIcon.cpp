/*
 * Ties the flag names to the flags through one lookup, Field, on which the accessors and both JSON
 * directions rely.
 */
#include "app/core/PageIcon.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zorp::Project::SO {

bool* PageIcon::Field(std::string_view fieldName) {
    // Must keep the order of FieldNames, since the position found there picks the pointer here.
    bool* fields[] = {&flower, &grass, &butterfly, &cloud, &rainbow, &fence};
    for (std::size_t i = 0; i < FieldNames.size(); ++i) {
        if (fieldName == FieldNames[i]) return fields[i];
    }
    return nullptr;
}

bool PageIcon::GetValueByFieldName(std::string_view fieldName) const {
    // The cast only lets a const caller share the lookup; the flag is read, not written.
    const bool* field = const_cast<PageIcon*>(this)->Field(fieldName);
    return field && *field;
}

void PageIcon::SetValueByFieldName(std::string_view fieldName, bool value) {
    if (bool* field = Field(fieldName)) *field = value;
}

std::string PageIcon::ToJson() const {
    // Keeps insertion order, where plain json would sort the members by name.
    nlohmann::ordered_json json;
    for (const char* name : FieldNames) json[name] = GetValueByFieldName(name);
    return json.dump();
}

void PageIcon::FromJsonOverwrite(std::string_view text) {
    // Malformed text throws here, before a flag has changed.
    const nlohmann::json json = nlohmann::json::parse(text);
    if (!json.is_object()) throw std::invalid_argument("a page decoration is stored as a JSON object");
    for (const char* name : FieldNames) {
        const auto it = json.find(name);
        if (it != json.end() && it->is_boolean()) SetValueByFieldName(name, it->get<bool>());
    }
}

}  // namespace zorp::Project::SO
