/*
 * Decodes an MPEG audio file held in memory into a float clip. Decode first checks the opening
 * bytes with LooksLikeMpegAudio, then lets libmpg123 pull the data through ReadMemory and
 * SeekMemory, which share a MemoryReader cursor. The 16-bit output is gathered in full before the
 * clip is created, because the frame count is not known until the end. Failures come back as a
 * null clip with a message written by Fail.
 */
#include "platform/media/Mp3Decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::media {
namespace {

// A cursor over the caller's bytes, which it does not own. `at` never exceeds `size`: reads are
// clamped and seeks outside the range are refused, so the subtraction in ReadMemory cannot wrap.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// Returns fewer bytes than asked for near the end, and 0 at the end, which libmpg123 takes as end
// of file.
mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t count) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t n = std::min(count, reader->size - reader->at);
    std::memcpy(buffer, reader->data + reader->at, n);
    reader->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

// Follows the lseek contract: the new position on success, -1 on failure with the cursor unmoved.
// SEEK_SET leaves the base at 0, and seeking exactly to the end is allowed.
off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<off_t>(reader->at);
    if (whence == SEEK_END) base = static_cast<off_t>(reader->size);
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(reader->size)) return -1;
    reader->at = static_cast<std::size_t>(target);
    return target;
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

void Fail(std::string* error, const std::string& message) {
    if (error) *error = "MP3: " + message;
}

// Lets the unique_ptr release the handle on every return path of Decode.
struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

}  // namespace

bool Mp3Decoder::LooksLikeMpegAudio(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        // Tag size: four 7-bit bytes, plus a footer when flagged.
        std::size_t size = 0;
        for (int i = 6; i < 10; ++i) {
            // Size bytes carry 7 bits each, so a set top bit means this is no valid tag. Bytes 0,
            // 0, 2, 1 give 2 * 128 + 1 = 257, which puts the first frame at offset 267, or 277
            // with a footer.
            if (bytes[i] & 0x80) return false;
            size = (size << 7) | bytes[i];
        }
        at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
    }
    // A tag alone is not enough: the four bytes of a frame header must follow it.
    if (at + 4 > bytes.size()) return false;
    const std::uint8_t* h = bytes.data() + at;
    const int version = (h[1] >> 3) & 3;
    const int layer = (h[1] >> 1) & 3;
    const int bitrate = h[2] >> 4;
    const int rate = (h[2] >> 2) & 3;
    // Eleven set sync bits, then no reserved version, layer or sample rate and no forbidden bit
    // rate index. For FF FB 90 the fields are version 3, layer 1, bitrate 9 and rate 0, which
    // passes.
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

std::shared_ptr<AudioClip> Mp3Decoder::Decode(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error) {
    if (!LooksLikeMpegAudio(bytes)) {
        Fail(error, bytes.empty() ? "empty file" : "not an MPEG audio stream");
        return nullptr;
    }
    InitOnce();
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &status));
    if (!handle) {
        // There is no handle to ask for its last error yet, so the text comes from the status
        // code.
        Fail(error, mpg123_plain_strerror(status));
        return nullptr;
    }
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Signed 16-bit output at whatever rate and channel count the stream has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    MemoryReader reader{bytes.data(), bytes.size(), 0};
    // The reader callbacks must be installed before the handle is opened. No cleanup callback is
    // given because the reader owns nothing.
    if (mpg123_replace_reader_handle(mh, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &reader) != MPG123_OK) {
        Fail(error, mpg123_strerror(mh));
        return nullptr;
    }

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> buffer(32 * 1024);
    for (;;) {
        std::size_t done = 0;
        status = mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer.data()),
                             buffer.size() * sizeof(std::int16_t), &done);
        if (status == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(mh, &newRate, &newChannels, &encoding);
            // A channel count of 0 marks that no format has been seen yet. Later reports must
            // match the first, since a clip has a single rate and channel count.
            if (channels != 0 && (newRate != rate || newChannels != channels)) {
                Fail(error, "the stream changes its format");
                return nullptr;
            }
            rate = newRate;
            channels = newChannels;
        }
        // `done` counts bytes, hence the halving. The samples are stored before the status is
        // examined because the final or a failing read can still deliver some.
        if (done > 0)
            pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done / 2));
        if (status == MPG123_DONE) break;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            if (pcm.empty()) {
                Fail(error, mpg123_strerror(mh));
                return nullptr;
            }
            break;  // a damaged tail: keep what decoded
        }
    }
    // Also catches a stream that ended without reporting a format, which would otherwise divide by
    // zero below.
    if (channels <= 0 || rate <= 0 || encoding != MPG123_ENC_SIGNED_16 ||
        pcm.size() < static_cast<std::size_t>(channels)) {
        Fail(error, "no audio decoded");
        return nullptr;
    }
    const int frames = static_cast<int>(pcm.size() / static_cast<std::size_t>(channels));
    auto clip = AudioClip::Create(std::move(name), frames, channels, static_cast<int>(rate));
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    clip->SetData(samples, 0);
    return clip;
}

}  // namespace platform::media
