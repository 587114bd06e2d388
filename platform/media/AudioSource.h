#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/media/AudioClip.h"

namespace platform::media {

// Plays a clip on its object. Playback time advances by the frame's real time while the
// component is enabled on an active object; the state below is what a sound device (the desktop
// mixer) or a test reads. With play-on-awake (the default) the clip starts when the
// component is enabled; disabling it stops everything.
class AudioSource : public engine::Behaviour {
  public:
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    // A new clip stops the current one.
    void SetClip(std::shared_ptr<AudioClip> clip);

    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }

    // From the start of the clip; nothing without a live clip.
    void Play();
    // Stops the clip and every one-shot, and rewinds.
    void Stop();
    void Pause();
    void UnPause();
    // The clip (not the one-shots) is playing and not paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }

    // Seconds into the clip; setting it clamps to the clip.
    float PlaybackTime() const { return static_cast<float>(time_); }
    void SetPlaybackTime(float seconds);
    // Changes whenever playback starts over or jumps (play, stop, a new clip, a new time), so a
    // sound device that plays ahead of the frame knows when to take the time afresh.
    std::uint64_t PlayId() const { return playId_; }

    // Plays `clip` once over whatever plays, at volume x volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;  // seconds played
        float volume = 1.0f;
        std::uint64_t id = 0;  // unique among every voice of the run
    };
    const std::vector<Voice>& OneShots() const { return oneShots_; }

    // A temporary object "One shot audio" at `position` that plays `clip` once and is destroyed
    // when it has played (by scaled time, as delayed destruction goes). Returns its source.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, glm::vec3 position,
                                        float volume = 1.0f);
    static constexpr const char* OneShotObjectName = "One shot audio";

  protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool playOnAwake_ = true;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    std::uint64_t playId_ = 0;
    std::vector<Voice> oneShots_;
};

}  // namespace platform::media
