#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace zorp::Project::SO {

// A page decoration that is one choice among variants: the chosen variant's 0-based position.
// Stored in the preferences, under the asset's name, as {"defaultValue":0,"currentValue":2}.
class PageValueAsset : public platform::engine::Object {
  public:
    explicit PageValueAsset(std::string name = {}, int defaultValue = 0, int currentValue = 0)
        : Object(std::move(name)), defaultValue(defaultValue), currentValue(currentValue) {}

    int defaultValue = 0;  // stored and restored, read by nobody
    int currentValue = 0;

    // Compact JSON of the fields in field order.
    std::string ToJson() const;
    // Overwrites the fields whose members `json` holds with an integer; others keep their values.
    // std::invalid_argument when `json` is not a JSON object.
    void FromJsonOverwrite(std::string_view json);
};

}  // namespace zorp::Project::SO
