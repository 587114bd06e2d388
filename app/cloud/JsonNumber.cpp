/*
 * Converts a JSON value to a 32-bit integer by way of a double, which holds each such integer
 * exactly.
 */
#include "app/cloud/JsonNumber.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zorp::project::service {

std::int32_t JsonToInt32(const nlohmann::json& value, const std::string& what) {
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        try {
            // stoll stops at the first character it can't use, so "12abc" gives used = 2 against a
            // size of 6 and is refused below. The text "12.0" fails likewise, though the JSON
            // number 12.0 passes.
            number = static_cast<double>(std::stoll(text, &used));
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != text.size()) throw std::runtime_error(what + " is not a whole number: " + text);
    } else {
        throw std::runtime_error(what + " is not a number: " + value.dump());
    }
    // Must precede the cast, since converting an out-of-range double to an integer is undefined:
    // 3000000000 and 1.5 both throw here.
    if (std::floor(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        throw std::runtime_error(what + " is not a 32-bit integer: " + value.dump());
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace zorp::project::service
