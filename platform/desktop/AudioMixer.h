#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"

namespace platform::desktop {

// Mixes what plays into interleaved float frames at a device's rate and channel count: every
// playing AudioSource (its clip and its one-shots, at their volume, looping, paused) and every
// playing sound of the SoundManager. Clips of any rate are resampled linearly. The mixer plays
// ahead of the frame: a voice starts at its source's playback time and then runs on in the
// mixer's own samples, so what comes out has no seams at frame edges. Main thread only; no device
// here, so tests can mix directly.
class AudioMixer {
  public:
    AudioMixer(int rate, int channels);

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

    // Overwrites `out` (a whole number of frames) with the next frames of what plays now.
    void Mix(std::span<float> out);
    std::size_t VoiceCount() const { return voices_.size(); }
    // A voice this close to its end plays out even when its source has let it go.
    static constexpr double kEndingSeconds = 0.1;

    // The value of `clip` at fractional sample frame `frame` for output channel `channel` of
    // `outChannels`: linear between neighbours (the last sample holds to the clip's end); mono
    // spreads to every channel, more channels than a mono output fold down by averaging. Zero
    // outside the clip.
    static float Sample(const media::AudioClip& clip, double frame, int channel, int outChannels);

  private:
    struct Voice {
        std::shared_ptr<media::AudioClip> clip;
        double position = 0.0;  // in the clip's sample frames
        float volume = 1.0f;
        bool loop = false;
        bool paused = false;
        bool done = false;
        bool seen = false;
    };
    // What the scene asks for now, keyed by (owner, play id).
    using Key = std::pair<const void*, std::uint64_t>;
    void Gather();
    void Want(Key key, std::shared_ptr<media::AudioClip> clip, double startSeconds, float volume, bool loop,
              bool paused);
    std::shared_ptr<media::AudioClip> ClipOfSound(const std::string& database, const std::string& name,
                                                  const std::shared_ptr<engine::Object>& given);

    int rate_;
    int channels_;
    std::map<Key, Voice> voices_;
    std::map<std::string, std::shared_ptr<media::AudioClip>> soundFiles_;  // by sound name; null: missing
};

}  // namespace platform::desktop
