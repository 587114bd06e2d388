#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::net {

// A URL-encoded form (application/x-www-form-urlencoded): text fields sent in the order added.
class WebForm {
public:
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

    void AddField(std::string name, std::string value);

    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
    // "name=value&name=value", each side escaped; UTF-8 bytes are escaped as they are.
    std::string Encode() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace platform::net
