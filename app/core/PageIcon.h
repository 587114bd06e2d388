#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace zorp::Project::SO {

// Which decoration icons a page shows. Stored in the preferences, under the asset's name, as
// {"flower":true,"grass":false,...} in field order.
class PageIcon final : public platform::engine::Object {
  public:
    // The flag names, in field order.
    static constexpr std::array<const char*, 6> FieldNames{"flower", "grass",   "butterfly",
                                                           "cloud",  "rainbow", "fence"};

    explicit PageIcon(std::string name = {}) : Object(std::move(name)) {}

    bool flower = false;
    bool grass = false;
    bool butterfly = false;
    bool cloud = false;
    bool rainbow = false;
    bool fence = false;

    // The flag of exactly that name (letter case counts); false for any other name.
    bool GetValueByFieldName(std::string_view fieldName) const;
    // Sets the flag of exactly that name; any other name changes nothing.
    void SetValueByFieldName(std::string_view fieldName, bool value);

    std::string ToJson() const;
    // Overwrites the flags whose members `json` holds with a boolean; others keep their values.
    // std::invalid_argument when `json` is not a JSON object.
    void FromJsonOverwrite(std::string_view json);

  private:
    bool* Field(std::string_view fieldName);
};

}  // namespace zorp::Project::SO
