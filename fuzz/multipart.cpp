// The body of a greeting-card upload (multipart/form-data) as the loopback server reads it. The
// first line of the input is the boundary, the rest is the body.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ServerPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::Text(data, size);
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const std::string boundary(input.substr(0, newline));
    if (boundary.find_first_of("\r\0", 0, 2) != std::string::npos) return 0;  // not one header line
    const auto body = input.substr(newline + 1);
    std::string request =
        "POST /cardshare/FileSave.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: multipart/form-data; boundary=" +
        boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request.append(body);
    fuzz::Serve(request);
    fuzz::Tidy();
    return 0;
}
