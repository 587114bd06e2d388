/*
 * Stores form parts and turns them into one multipart/form-data body. Adding a part only records
 * it; escaping, choosing the boundary and checking it against the parts happen in Encode, which
 * leaves the form unchanged. Unless a boundary was fixed, each Encode call draws a new one, so the
 * content type and body sent together must come from the same result.
 */
#include "platform/net/MultipartForm.h"

#include <random>
#include <stdexcept>

namespace platform::net {

namespace {

// Quoted parameter values: a quote or a line break would end the header early.
std::string QuoteSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Drops CR and LF so the value stays on one header line: "a\r\nb" becomes "ab".
std::string HeaderSafe(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

std::string RandomBoundary() {
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    // Both ends of the distribution are inclusive and sizeof counts the closing zero: 63 - 2 = 61,
    // the last index of the 62 characters.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kChars)) - 2);
    std::string boundary = "----StarOrchardForm";
    for (int i = 0; i < 24; ++i) boundary.push_back(kChars[pick(device)]);
    return boundary;
}

bool ValidBoundary(const std::string& boundary) {
    if (boundary.empty() || boundary.size() > 70) return false;
    for (char c : boundary) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void MultipartForm::AddField(std::string name, std::string value, std::string contentType) {
    parts_.push_back(Part{std::move(name), std::move(value), {}, std::move(contentType), false});
}

void MultipartForm::AddFile(std::string name, std::vector<std::uint8_t> data, std::string fileName,
                            std::string contentType) {
    // The string is built from a byte range, so zero bytes inside a file are kept.
    AddFile(std::move(name), std::string(data.begin(), data.end()), std::move(fileName),
            std::move(contentType));
}

void MultipartForm::AddFile(std::string name, std::string data, std::string fileName,
                            std::string contentType) {
    parts_.push_back(
        Part{std::move(name), std::move(data), std::move(fileName), std::move(contentType), true});
}

void MultipartForm::SetBoundary(std::string boundary) {
    if (!ValidBoundary(boundary))
        throw std::invalid_argument("multipart boundary: letters, digits, '-' or '_' only");
    boundary_ = std::move(boundary);
}

MultipartForm::Encoded MultipartForm::Encode() const {
    // Looks for the delimiter anywhere in a value, not just at a line start: with boundary "abc",
    // the value "x--abc" already counts as a collision.
    auto collides = [this](const std::string& boundary) {
        const std::string marker = "--" + boundary;
        for (const auto& part : parts_)
            if (part.value.find(marker) != std::string::npos) return true;
        return false;
    };
    std::string boundary = boundary_;
    if (boundary.empty()) {
        do {
            boundary = RandomBoundary();
        } while (collides(boundary));
    } else if (collides(boundary)) {
        throw std::invalid_argument("multipart boundary occurs in a part");
    }

    Encoded out;
    out.boundary = boundary;
    out.contentType = "multipart/form-data; boundary=" + boundary;
    for (const auto& part : parts_) {
        out.body += "--" + boundary + "\r\n";
        out.body += "Content-Disposition: form-data; name=\"" + QuoteSafe(part.name) + "\"";
        if (part.isFile) out.body += "; filename=\"" + QuoteSafe(part.fileName) + "\"";
        out.body += "\r\n";
        if (!part.contentType.empty()) out.body += "Content-Type: " + HeaderSafe(part.contentType) + "\r\n";
        out.body += "\r\n";
        out.body += part.value;
        // This line break belongs to the next delimiter, not to the data, so a receiver gets the
        // value back without extra bytes.
        out.body += "\r\n";
    }
    // The two extra dashes mark the end of the form. With no parts, this line is the whole body.
    out.body += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace platform::net
