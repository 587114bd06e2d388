/*
 * Stores the two numbers of a page decoration as JSON and restores them leniently, member by
 * member.
 */
#include "app/core/PageValueAsset.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zorp::Project::SO {
namespace {

// A missing member, a string or a fraction such as 2.0 leaves the field alone. Reading 64 bits
// first lets 3000000000 be recognised as too large for a 32-bit int and ignored instead of
// wrapped.
void Overwrite(const nlohmann::json& object, const char* member, int& field) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_number_integer()) return;
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return;
    field = static_cast<int>(value);
}

}  // namespace

std::string PageValueAsset::ToJson() const {
    nlohmann::ordered_json json;
    json["defaultValue"] = defaultValue;
    json["currentValue"] = currentValue;
    return json.dump();
}

void PageValueAsset::FromJsonOverwrite(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    if (!json.is_object()) throw std::invalid_argument("a page decoration is stored as a JSON object");
    Overwrite(json, "defaultValue", defaultValue);
    Overwrite(json, "currentValue", currentValue);
}

}  // namespace zorp::Project::SO
