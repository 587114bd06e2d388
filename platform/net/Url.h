#pragma once

#include <string>
#include <string_view>

namespace platform::net {

// URL text helpers: escaping of query and form values, and the checks on where a URL points.
class Url {
public:
    // RFC 3986 query value: unreserved characters stay, every other byte becomes %XX.
    static std::string EscapeQueryValue(std::string_view value);
    // application/x-www-form-urlencoded: like a query value, but a blank becomes '+'.
    static std::string EscapeFormValue(std::string_view value);

    // Lower-case scheme and host as a URL parser reads them; empty when the URL does not parse.
    static std::string Scheme(std::string_view url);
    static std::string Host(std::string_view url);

    // The host is a loopback address (127.0.0.0/8, ::1 or "localhost").
    static bool IsLoopback(std::string_view url);
    // https anywhere, or http to a loopback host: the only URLs a secret may be sent to.
    static bool IsSecureOrLoopback(std::string_view url);
};

}  // namespace platform::net
