#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/media/AudioClip.h"

namespace platform::media {

// MPEG audio files (as the MP3 writer makes them, or any Layer I-III stream) into clips, through
// libmpg123. Encoder delay and padding are trimmed when the file says how much there is.
class Mp3Decoder {
  public:
    // Null when the bytes do not start like an MPEG audio stream (after an optional ID3v2 tag) or
    // decode to nothing; `error` (if given) says why. Safe on any thread.
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name,
                                             std::string* error = nullptr);

    // The first bytes are an ID3v2 tag or a valid MPEG audio frame header.
    static bool LooksLikeMpegAudio(std::span<const std::uint8_t> bytes);
};

}  // namespace platform::media
