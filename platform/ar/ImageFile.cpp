/*
 * Loads a picture in two stages: the width and height are first parsed straight from the header
 * bytes, and the full decoder runs once their product is within the caller's pixel limit. Read
 * brings the file into memory and passes the bytes to Decode, which asks HeaderSize before
 * anything else. A failure gives an empty image and a reason in error. A success leaves error
 * untouched, so callers must test the image, not the text.
 */
#include "platform/ar/ImageFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace platform::ar {
namespace {

std::uint32_t Big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Big16(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}
std::int32_t Little32(const unsigned char* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                                     (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}

// Takes 64-bit values so that a large unsigned PNG width is tested before it is narrowed. The
// ceiling of 2^30 lets each side fit an int, and their product, at most 2^60, fit the 64-bit pixel
// count in Decode.
std::optional<cv::Size> Checked(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > (1 << 30) || height > (1 << 30)) return std::nullopt;
    return cv::Size(static_cast<int>(width), static_cast<int>(height));
}

// Steps from marker to marker, starting after the two-byte start marker, until a frame header
// gives the size.
std::optional<cv::Size> JpegSize(std::span<const unsigned char> b) {
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone with no length field, so reading one would misplace every
        // later step.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const std::size_t length = Big16(&b[i + 2]);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC fall inside the range of frame markers but do not start a frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height sits at i + 5 and width at i + 7, so the last byte needed is i + 8.
            if (i + 9 > b.size()) return std::nullopt;
            return Checked(Big16(&b[i + 7]), Big16(&b[i + 5]));
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the data
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20.
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<cv::Size> ImageFile::HeaderSize(std::span<const unsigned char> b) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0) {
        if (std::memcmp(&b[12], "IHDR", 4) != 0) return std::nullopt;
        return Checked(Big32(&b[16]), Big32(&b[20]));
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) return JpegSize(b);
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        // A negative height means rows stored top down, so -480 gives 480. Negating in 64 bits
        // also holds for the lowest 32-bit value.
        const std::int64_t height = Little32(&b[22]);
        return Checked(Little32(&b[18]), height < 0 ? -height : height);
    }
    return std::nullopt;
}

cv::Mat ImageFile::Decode(std::span<const unsigned char> bytes, int flags, std::int64_t maxPixels,
                          std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return {};
    }
    const auto size = HeaderSize(bytes);
    if (!size) {
        error = "not a PNG, JPEG or BMP picture, or its header is damaged";
        return {};
    }
    const std::int64_t pixels = static_cast<std::int64_t>(size->width) * size->height;
    if (pixels > maxPixels) {
        error = "the picture is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                " pixels, more than the " + std::to_string(maxPixels) + " pixels taken";
        return {};
    }
    cv::Mat image;
    try {
        image = cv::imdecode(std::vector<unsigned char>(bytes.begin(), bytes.end()), flags);
    } catch (const cv::Exception& e) {
        error = std::string("the picture does not decode: ") + e.what();
        return {};
    }
    if (image.empty()) error = "the picture does not decode (damaged or truncated)";
    return image;
}

cv::Mat ImageFile::Read(const std::string& path, int flags, std::int64_t maxPixels, std::string& error) {
    std::error_code ec;
    const auto length = std::filesystem::file_size(path, ec);
    // Compressed pictures are far smaller than their pixels; a file this large is refused unread.
    if (ec || length > static_cast<std::uintmax_t>(maxPixels) * 4 + 4096) {
        error = ec ? "cannot read the file" : "the file is too large";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    // A file of length zero passes this read and gets its error from Decode.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read the file";
        return {};
    }
    return Decode(bytes, flags, maxPixels, error);
}

}  // namespace platform::ar
