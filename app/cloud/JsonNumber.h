#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zorp::project::service {

// A JSON number or numeric text read as a 32-bit integer; anything else, a fraction or an
// out-of-range value throws std::runtime_error naming `what`.
std::int32_t JsonToInt32(const nlohmann::json& value, const std::string& what);

}  // namespace zorp::project::service
