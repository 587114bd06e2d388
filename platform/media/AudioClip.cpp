/*
 * Holds a fixed-size block of interleaved samples that starts silent and is read and written as a
 * ring. The constructor sets the size for good, and GetData and SetData turn a frame offset into
 * an index in the same way.
 */
#include "platform/media/AudioClip.h"

#include <stdexcept>
#include <utility>

namespace platform::media {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool /*stream*/) {
    return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : Object(std::move(name)), samples_(lengthSamples), channels_(channels), frequency_(frequency) {
    // Checked before the buffer is sized: a negative count cast to size_t would become huge, and a
    // zero one would make the modulo below divide by zero.
    if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
        throw std::invalid_argument("AudioClip.Create: length " + std::to_string(lengthSamples) +
                                    ", channels " + std::to_string(channels) + " and frequency " +
                                    std::to_string(frequency) + " must all be positive");
    }
    data_.assign(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels), 0.0f);
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    if (offsetSamples < 0 || !IsAlive()) return false;
    const std::size_t total = data_.size();
    // A stereo clip of 4 frames holds 8 values; offset 5 gives 10 % 8 = 2, the left value of frame
    // 1.
    std::size_t at = (static_cast<std::size_t>(offsetSamples) * channels_) % total;
    for (float& value : data) {
        value = data_[at];
        if (++at == total) at = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (offsetSamples < 0 || !IsAlive()) return false;
    const std::size_t total = data_.size();
    std::size_t at = (static_cast<std::size_t>(offsetSamples) * channels_) % total;
    for (float value : data) {
        data_[at] = value;
        // Data longer than the clip goes round again, so its later values overwrite the earlier
        // ones.
        if (++at == total) at = 0;
    }
    return true;
}

std::string AudioClip::ToString() const {
    return Name() + " (AudioClip)";
}

}  // namespace platform::media
