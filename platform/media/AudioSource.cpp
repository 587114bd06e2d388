/*
 * Keeps the playback state of one main clip and a list of overlapping one-shots, without making
 * any sound itself. The control methods change flags, time and ids, and Update moves the time on
 * by real seconds and retires what has ended. Pausing holds the clip and the one-shots together.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace platform::media {
namespace {

// The first id is 1, so a play id of 0 means that nothing has started or jumped yet. Clips and
// one-shots draw from the same counter.
std::uint64_t NextVoiceId() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing undisturbed. A different clip does not start
    // by itself, and one-shots play on.
    if (clip == clip_) return;
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    playId_ = NextVoiceId();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    time_ = 0.0;
    paused_ = false;
    playId_ = NextVoiceId();
    playing_ = clip_ && clip_->IsAlive();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    playId_ = NextVoiceId();
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

// Moves the position without starting or stopping; without a clip the time becomes 0.
void AudioSource::SetPlaybackTime(float seconds) {
    const float length = clip_ ? clip_->Length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, length);
    playId_ = NextVoiceId();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !clip->IsAlive()) return;
    // The volume is fixed now: 0.5 with a scale of 0.5 stays 0.25 even if SetVolume is called
    // later.
    oneShots_.push_back({std::move(clip), 0.0, volume_ * std::max(volumeScale, 0.0f), NextVoiceId()});
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

namespace {

// Whether `seconds` of playback reach the end of `clip`, counted in whole samples so that the
// rounding of summed frame steps cannot leave a finished clip one frame short.
bool Finished(double seconds, const AudioClip& clip) {
    // At 48000 Hz, 0.99999 s is 47999.52 samples, which rounds to 48000 and ends a one-second
    // clip.
    return std::llround(seconds * clip.Frequency()) >= clip.Samples();
}

}  // namespace

void AudioSource::Update() {
    if (paused_) return;
    const double dt = engine::Time::RealDeltaTime();
    if (playing_) {
        if (!clip_ || !clip_->IsAlive()) {
            playing_ = false;
            time_ = 0.0;
        } else {
            time_ += dt;
            if (Finished(time_, *clip_)) {
                if (loop_) {
                    // Keeps the overshoot so that loops do not drift: 2.01 s into a 2 s clip
                    // becomes 0.01 s. The play id stays, since a loop is not a jump.
                    time_ = std::fmod(time_, static_cast<double>(clip_->Samples()) / clip_->Frequency());
                } else {
                    playing_ = false;
                    time_ = 0.0;
                }
            }
        }
    }
    for (Voice& voice : oneShots_) voice.time += dt;
    std::erase_if(oneShots_, [](const Voice& v) { return !v.clip->IsAlive() || Finished(v.time, *v.clip); });
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, glm::vec3 position, float volume) {
    if (!clip || !clip->IsAlive()) return nullptr;
    auto* object = engine::GameObject::Create(OneShotObjectName);
    object->Transform()->SetPosition(position);
    auto* source = object->AddComponent<AudioSource>();
    // Read before the clip is moved away.
    const float length = clip->Length();
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
    // Delayed destruction runs on scaled time: stretch the wait with the time scale (never to zero).
    Object::Destroy(object, length * std::max(engine::Time::TimeScale(), 0.01f));
    return source;
}

}  // namespace platform::media
