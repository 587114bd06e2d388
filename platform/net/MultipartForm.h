#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

// A multipart/form-data body (RFC 7578): text fields and file parts, in the order added.
class MultipartForm {
public:
    static constexpr const char* kDefaultFileType = "application/octet-stream";

    struct Part {
        std::string name;
        std::string value;        // text or the file's bytes
        std::string fileName;     // set for file parts only
        std::string contentType;  // empty: no Content-Type line for the part
        bool isFile = false;
    };

    struct Encoded {
        std::string boundary;
        std::string contentType;  // "multipart/form-data; boundary=..."
        std::string body;
    };

    // A text part; it carries a Content-Type line only when one is given.
    void AddField(std::string name, std::string value, std::string contentType = {});
    // A file part with its file name; the type defaults to application/octet-stream.
    void AddFile(std::string name, std::vector<std::uint8_t> data, std::string fileName,
                 std::string contentType = kDefaultFileType);
    void AddFile(std::string name, std::string data, std::string fileName,
                 std::string contentType = kDefaultFileType);

    // A fixed boundary instead of a fresh random one (1 to 70 letters, digits, '-' or '_').
    void SetBoundary(std::string boundary);

    const std::vector<Part>& Parts() const { return parts_; }

    // Builds the body. A random boundary is chosen so that it occurs in no part; a fixed one
    // that occurs in a part throws std::invalid_argument.
    Encoded Encode() const;

private:
    std::vector<Part> parts_;
    std::string boundary_;
};

}  // namespace platform::net
