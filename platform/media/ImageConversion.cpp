/*
 * Converts between textures and PNG or JPEG bytes, using libpng's simplified API and libjpeg.
 * LoadImage picks the decoder by the leading bytes, decodes into a separate buffer, and changes
 * the texture only once that has succeeded. Textures keep the bottom row first while the files
 * start at the top, so each path flips the rows. Loading reports failure by false or null with a
 * reason, whereas encoding throws std::runtime_error.
 */
#include "platform/media/ImageConversion.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

namespace platform::media {
namespace {

using engine::Texture2D;
using engine::TextureFormat;

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Names the byte order of the raw texture data, so libpng can read it in place without a
// conversion here.
png_uint_32 PngFormat(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGB24:
            return PNG_FORMAT_RGB;
        case TextureFormat::RGBA32:
            return PNG_FORMAT_RGBA;
        case TextureFormat::ARGB32:
            return PNG_FORMAT_ARGB;
    }
    return PNG_FORMAT_RGBA;
}

// ---- JPEG through libjpeg. Its errors longjmp out of the library, so the functions that call
// setjmp keep only trivially destructible locals; C++ allocations happen outside them.

void OnJpegError(j_common_ptr info);
void OnJpegMessage(j_common_ptr, int) {}  // warnings of damaged but readable files stay quiet

// libjpeg reports errors by calling error_exit; ours jumps back to the caller's setjmp with the text.
struct JpegError {
    // Must stay the first member: OnJpegError casts the manager's address back to the whole
    // JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    jpeg_error_mgr* Install() {
        // Fills in the default handlers, so it has to come before the two overrides. The returned
        // pointer leads into this object, which must therefore outlive the libjpeg struct using
        // it.
        jpeg_std_error(&manager);
        manager.error_exit = OnJpegError;
        manager.emit_message = OnJpegMessage;
        message[0] = '\0';
        return &manager;
    }
};

// libjpeg does not expect error_exit to return, hence the jump. The text is formatted first, while
// the library's state still describes the error.
void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

struct JpegOutput {
    // The vector belongs to the caller; with only a pointer here, a longjmp out of DecodeJpeg
    // skips no destructor.
    std::vector<std::uint8_t>* pixels;  // bottom row first, RGB
    int width;
    int height;
};

// Makes room for the decoded image; false when it is too large or memory is short.
bool AllocateJpegOutput(JpegOutput* out, unsigned width, unsigned height) noexcept {
    // Multiplied in 64 bits, because a product such as 60000 x 60000 = 3,600,000,000 does not fit
    // a 32-bit int.
    if (width == 0 || height == 0 ||
        static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) > ImageConversion::MaxPixels) {
        return false;
    }
    // Turning the exception into false lets DecodeJpeg destroy its libjpeg state before it
    // returns.
    try {
        out->pixels->assign(static_cast<std::size_t>(width) * height * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    return true;
}

// Writes RGB rows in texture order to `out`. On failure `message` holds the reason, possibly
// without a terminator, so its buffer must have room for JMSG_LENGTH_MAX characters.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, JpegOutput* out, char* message) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = error.Install();
    // Gives 0 when first called and 1 when OnJpegError jumps back, so this block runs for a
    // libjpeg error at any later step.
    if (setjmp(error.jump)) {
        std::strncpy(message, error.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Does not copy the input; `data` has to stay in place until decoding is over.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Belongs between these two calls: reading the header sets a default colour space, and
    // starting the decompression fixes the choice.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size and component count are settled only once decompression has started, so the
    // room is made here rather than earlier.
    if (info.output_components != 3 || !AllocateJpegOutput(out, info.output_width, info.output_height)) {
        std::strncpy(message, "image too large or not RGB", JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        // Fills the buffer from its end: with 4 rows, scanline 0 goes to row 3 and scanline 3 to
        // row 0. The pointer is worked out afresh since each read advances output_scanline.
        JSAMPROW row = out->pixels->data() + (info.output_height - 1 - info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// `rgb` holds the rows top first. On success *result is a malloc'd buffer of *resultSize bytes.
bool EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** result,
                unsigned long* resultSize, char* message) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = error.Install();
    *result = nullptr;
    *resultSize = 0;
    if (setjmp(error.jump)) {
        std::strncpy(message, error.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&info);
        std::free(*result);
        *result = nullptr;
        return false;
    }
    jpeg_create_compress(&info);
    // Given a null buffer and size 0, libjpeg allocates its own memory and enlarges it as needed.
    jpeg_mem_dest(&info, result, resultSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though compression only reads the row.
        auto row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out what is still buffered and stores the final address and size in the two result
    // parameters, so it must come before the destroy call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Whatever colour type the file has, the texture ends up as RGBA32. It keeps its old content when
// decoding fails.
bool LoadPng(Texture2D& texture, std::span<const std::uint8_t> bytes, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // The header alone gives the size, so an oversized image is turned away before any pixel
    // memory is allocated.
    if (static_cast<std::int64_t>(image.width) * image.height > ImageConversion::MaxPixels) {
        SetError(error, "PNG: image too large");
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, which stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which depends on it: a 2 x 2 image needs 2 x 2 x 4 = 16 bytes.
    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride asks for the bottom row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(),
                               -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr)) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // Size and format come first, so that the raw data loaded next matches the texture's layout.
    texture.Reinitialize(width, height, TextureFormat::RGBA32, texture.HasMipChain());
    texture.LoadRawTextureData(pixels);
    return true;
}

// Owns the pixel vector and the message buffer, so that DecodeJpeg has no C++ object of its own to
// clean up when libjpeg jumps.
bool LoadJpeg(Texture2D& texture, std::span<const std::uint8_t> bytes, std::string* error) {
    std::vector<std::uint8_t> pixels;
    JpegOutput out{&pixels, 0, 0};
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpeg(bytes.data(), bytes.size(), &out, message)) {
        // strncpy adds no terminator when the text fills the buffer.
        message[JMSG_LENGTH_MAX - 1] = '\0';
        SetError(error, std::string("JPEG: ") + message);
        return false;
    }
    // JPEG carries no alpha, so three tightly packed bytes per pixel are enough.
    texture.Reinitialize(out.width, out.height, TextureFormat::RGB24, texture.HasMipChain());
    texture.LoadRawTextureData(pixels);
    return true;
}

}  // namespace

bool ImageConversion::IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first, so shorter input is never read past its end.
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool ImageConversion::IsJpeg(std::span<const std::uint8_t> bytes) {
    // The start-of-image marker FF D8, followed by the first byte of the next marker.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Encodes in two steps: the first call only finds out how many bytes are needed, the second writes
// them into a buffer of that size.
std::vector<std::uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.Width());
    image.height = static_cast<png_uint_32>(texture.Height());
    image.format = PngFormat(texture.Format());
    const auto raw = texture.GetRawTextureData();
    // The raw data is bottom row first: a negative stride tells libpng so.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, raw.data(), stride, nullptr)) {
        throw std::runtime_error(std::string("PNG encode failed: ") + image.message);
    }
    std::vector<std::uint8_t> out(size);
    // `size` goes in as the capacity and comes back as the number of bytes written, to which the
    // buffer is then cut.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), stride, nullptr)) {
        throw std::runtime_error(std::string("PNG encode failed: ") + image.message);
    }
    out.resize(size);
    return out;
}

// Reads texel by texel, which works the same for each texture format, and drops the alpha.
std::vector<std::uint8_t> ImageConversion::EncodeToJPG(const Texture2D& texture, int quality) {
    const int width = texture.Width();
    const int height = texture.Height();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* out = rgb.data() + static_cast<std::size_t>(row) * width * 3;
        const int y = height - 1 - row;  // files start with the top row
        for (int x = 0; x < width; ++x) {
            const engine::Color32 c = texture.GetTexel(x, y);
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    // A quality outside the range is moved to the nearest end: 0 becomes 1 and 150 becomes 100.
    if (!EncodeJpeg(rgb.data(), width, height, std::clamp(quality, 1, 100), &buffer, &size, message)) {
        message[JMSG_LENGTH_MAX - 1] = '\0';
        throw std::runtime_error(std::string("JPEG encode failed: ") + message);
    }
    // Copied into a vector so that the caller need not free libjpeg's malloc'd memory.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Judges by content alone; there is no file name or type to consult.
bool ImageConversion::LoadImage(Texture2D& texture, std::span<const std::uint8_t> bytes, std::string* error) {
    if (IsPng(bytes)) return LoadPng(texture, bytes, error);
    if (IsJpeg(bytes)) return LoadJpeg(texture, bytes, error);
    SetError(error, bytes.empty() ? "empty image data" : "neither a PNG nor a JPEG image");
    return false;
}

std::shared_ptr<Texture2D> ImageConversion::LoadImage(std::span<const std::uint8_t> bytes,
                                                      std::string* error) {
    // The 1 x 1 size is only a start, as the loaders resize the texture; the false for mipmaps
    // stays, since they pass on HasMipChain.
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
    if (!LoadImage(*texture, bytes, error)) return nullptr;
    return texture;
}

}  // namespace platform::media
