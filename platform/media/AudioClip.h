#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace platform::media {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

// Sound as float samples in -1..1, interleaved by channel, shared through std::shared_ptr.
// "Samples" counts sample frames (one value per channel each), as the audio APIs do.
class AudioClip : public engine::Object {
  public:
    // lengthSamples, channels and frequency must be positive (std::invalid_argument otherwise).
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream = false);
    AudioClip(std::string name, int lengthSamples, int channels, int frequency);

    int Samples() const { return samples_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    float Length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }
    AudioDataLoadState LoadState() const {
        return IsAlive() ? AudioDataLoadState::Loaded : AudioDataLoadState::Unloaded;
    }

    // Copies data.size() values starting at sample frame `offsetSamples`, wrapping around the end
    // of the clip. False (nothing copied) for a negative offset or a destroyed clip.
    bool GetData(std::span<float> data, int offsetSamples) const;
    // Writes data.size() values from sample frame `offsetSamples`, wrapping around the end.
    bool SetData(std::span<const float> data, int offsetSamples);

    // The whole interleaved buffer (Samples() x Channels() values).
    std::span<const float> Data() const { return data_; }

    // "name (AudioClip)", the form log lines use.
    std::string ToString() const;

  private:
    int samples_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
};

}  // namespace platform::media
