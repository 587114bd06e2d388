#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// Standard Base64 (RFC 4648, with padding), as HTTP Basic credentials use it.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Empty when the text is not valid padded Base64.
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace platform::net
