#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"

namespace platform::media {

// RIFF/WAVE images in memory, 16-bit little-endian PCM.
class Wav {
  public:
    // A float sample as 16-bit PCM: times 32767, rounded to nearest with ties to even, clamped.
    static std::int16_t ToPcm16(float sample);

    static std::vector<std::uint8_t> Encode(std::span<const std::int16_t> interleaved, int channels,
                                            int sampleRate);
    static std::vector<std::uint8_t> Encode(std::span<const float> interleaved, int channels, int sampleRate);
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);

    // The PCM stream of a WAVE image.
    struct Pcm {
        int channels = 0;
        int sampleRate = 0;
        std::vector<std::int16_t> samples;  // interleaved
        int Frames() const { return channels ? static_cast<int>(samples.size()) / channels : 0; }
    };
    // Reads a 16-bit PCM WAVE image (plain or extensible header); nothing for anything else.
    static std::optional<Pcm> Read(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // The same as a clip (samples / 32768); null on failure.
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name,
                                             std::string* error = nullptr);
};

}  // namespace platform::media
