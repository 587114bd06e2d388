/*
 * Writes and reads 16-bit PCM WAVE images in memory. The Encode overloads narrow down to one: a
 * clip passes its float data on, floats go through ToPcm16, and the 16-bit version writes the
 * header and samples. In the other direction Read walks the chunks and returns raw samples, and
 * Decode turns those into a float clip. The Put and Get helpers build values byte by byte in
 * little-endian order, so the result does not depend on the machine's byte order.
 */
#include "platform/media/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::media {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Lowest byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// The bytes are widened to unsigned before shifting; a promoted int would run into its sign bit
// when the top byte is shifted by 24.
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Fail(std::string* error, const char* message) {
    if (error) *error = std::string("WAVE: ") + message;
}

}  // namespace

std::int16_t Wav::ToPcm16(float sample) {
    // NaN fails both range tests below, and converting it to an integer is undefined.
    if (std::isnan(sample)) return 0;
    // Full scale is 32767, so 1.0 gives 32767 and -1.0 gives -32767; -32768 is reached by samples
    // slightly below -1.0. The clamps also take care of infinities. A sample of 0.5 scales to
    // 16383.5, rounds to 16384, and Decode turns that back into exactly 0.5.
    const double scaled = std::nearbyint(static_cast<double>(sample) * 32767.0);  // ties to even
    if (scaled >= 32767.0) return std::numeric_limits<std::int16_t>::max();
    if (scaled <= -32768.0) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(scaled);
}

std::vector<std::uint8_t> Wav::Encode(std::span<const std::int16_t> interleaved, int channels,
                                      int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36 plus the data. For 100
    // stereo frames that is 400 data bytes and a size of 436.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : interleaved) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

std::vector<std::uint8_t> Wav::Encode(std::span<const float> interleaved, int channels, int sampleRate) {
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) pcm[i] = ToPcm16(interleaved[i]);
    return Encode(std::span<const std::int16_t>(pcm), channels, sampleRate);
}

std::vector<std::uint8_t> Wav::Encode(const AudioClip& clip) {
    return Encode(clip.Data(), clip.Channels(), clip.Frequency());
}

// Chunks may come in any order and unknown ones are skipped, except that the format must precede
// the data. Reading stops at the first data chunk, so whatever follows it is ignored.
std::optional<Wav::Pcm> Wav::Read(std::span<const std::uint8_t> bytes, std::string* error) {
    const std::uint8_t* p = bytes.data();
    if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF/WAVE image");
        return std::nullopt;
    }
    Pcm pcm;
    int bits = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    // A chunk needs its 8-byte header to be present; this also keeps the subtraction for
    // `available` from wrapping.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = Get32(p + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            if (size < 16 || size > available) {
                Fail(error, "short format chunk");
                return std::nullopt;
            }
            std::uint16_t format = Get16(p + body);
            // The extensible layout puts the real format code in the first two bytes of the
            // sub-format identifier, 24 bytes into the chunk.
            if (format == 0xFFFE && size >= 40) format = Get16(p + body + 24);  // extensible: sub-format
            pcm.channels = Get16(p + body + 2);
            pcm.sampleRate = static_cast<int>(Get32(p + body + 4));
            bits = Get16(p + body + 14);
            // A sample rate of 2^31 or more turns negative in the conversion to int and is
            // rejected here too.
            if (format != 1 || bits != 16 || pcm.channels <= 0 || pcm.sampleRate <= 0) {
                Fail(error, "only 16-bit PCM is supported");
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            if (!haveFormat) {
                Fail(error, "data before format");
                return std::nullopt;
            }
            // A streamed or cut file may claim more than it holds: take the whole frames present.
            const std::size_t blockAlign = static_cast<std::size_t>(pcm.channels) * 2;
            // Dividing and multiplying back rounds down to whole frames: in stereo, a chunk that
            // claims 1000 bytes with 10 present yields 8 bytes, or 4 samples.
            const std::size_t length = std::min<std::size_t>(size, available) / blockAlign * blockAlign;
            if (length == 0) {
                Fail(error, "no samples");
                return std::nullopt;
            }
            pcm.samples.resize(length / 2);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                pcm.samples[i] = static_cast<std::int16_t>(Get16(p + body + 2 * i));
            }
            return pcm;
        }
        // A skipped chunk that runs past the end leaves nothing to find after it, so the search
        // ends with the error below.
        if (size > available) break;
        // A chunk of 5 bytes whose body starts at 20 is followed by one pad byte, so the next
        // header is at 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    Fail(error, haveFormat ? "no data chunk" : "no format chunk");
    return std::nullopt;
}

std::shared_ptr<AudioClip> Wav::Decode(std::span<const std::uint8_t> bytes, std::string name,
                                       std::string* error) {
    auto pcm = Read(bytes, error);
    if (!pcm) return nullptr;
    // Read has already made sure that channels and rate are positive and that at least one whole
    // frame exists.
    auto clip = AudioClip::Create(std::move(name), pcm->Frames(), pcm->channels, pcm->sampleRate);
    std::vector<float> samples(pcm->samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(pcm->samples[i]) / 32768.0f;
    clip->SetData(samples, 0);
    return clip;
}

}  // namespace platform::media
