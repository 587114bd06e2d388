/*
 * Escapes text for queries and forms, and judges where a URL points by letting curl parse it. The
 * loopback and security checks are built on the scheme and host read that way. A URL that does not
 * parse yields empty strings, which fail both checks, so bad input is refused and not reported.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform::net {

namespace {

// Takes an unsigned char because isalnum is undefined for negative values, which bytes above 127
// can be as plain char.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string Escape(std::string_view value, bool blankAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else if (c == ' ' && blankAsPlus) {
            out.push_back('+');
        } else {
            // High half first, then low: '/' is 0x2F and becomes "%2F".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// curl's own parser, so the host we check is the host curl would connect to.
std::string Part(std::string_view url, CURLUPart part) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return {};
    const std::string text(url);
    // With no flags set, curl does not guess a missing scheme, so "example.com/a" fails here and
    // gives an empty result.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return {};
    char* value = nullptr;
    if (curl_url_get(handle.get(), part, &value, 0) != CURLUE_OK || value == nullptr) return {};
    // The text belongs to curl, so it is copied before being freed.
    std::string result(value);
    curl_free(value);
    return Lower(result);
}

}  // namespace

std::string Url::EscapeQueryValue(std::string_view value) {
    return Escape(value, false);
}

std::string Url::EscapeFormValue(std::string_view value) {
    return Escape(value, true);
}

std::string Url::Scheme(std::string_view url) {
    return Part(url, CURLUPART_SCHEME);
}

std::string Url::Host(std::string_view url) {
    return Part(url, CURLUPART_HOST);
}

bool Url::IsLoopback(std::string_view url) {
    const std::string host = Host(url);
    if (host == "localhost" || host == "[::1]") return true;
    // 127.a.b.c written as a plain dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') {
            ++dots;
        } else if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return dots == 3;
}

bool Url::IsSecureOrLoopback(std::string_view url) {
    const std::string scheme = Scheme(url);
    if (scheme == "https") return !Host(url).empty();
    return scheme == "http" && IsLoopback(url);
}

}  // namespace platform::net
