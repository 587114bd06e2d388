#pragma once

#include <cstdint>
#include <span>
#include <vector>

// LAME's encoder state, kept out of this header.
struct lame_global_struct;

namespace platform::media {

// MP3 encoding with LAME's preset V9 (variable bit rate, lowest quality step), given only the
// input rate and channel count: LAME picks the output rate and bit rates. No ID3 tags are written;
// the first frame carries LAME's info header (length and encoder delay) for exact decoding.
// One writer makes one stream; it is not thread-safe, but writers on different threads are independent.
class Mp3Writer {
  public:
    // Throws std::runtime_error when LAME refuses the format.
    Mp3Writer(int sampleRate, int channels);
    ~Mp3Writer();
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // Encodes interleaved 16-bit samples (a whole number of frames).
    void Write(std::span<const std::int16_t> interleaved);
    // Flushes the encoder and returns the whole file. The writer takes no more samples afterwards.
    std::vector<std::uint8_t> Finish();

    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }

    // The whole stream in one call.
    static std::vector<std::uint8_t> Encode(std::span<const std::int16_t> interleaved, int sampleRate,
                                            int channels);

  private:
    lame_global_struct* lame_ = nullptr;
    int sampleRate_;
    int channels_;
    bool finished_ = false;
    std::vector<std::uint8_t> out_;
};

}  // namespace platform::media
