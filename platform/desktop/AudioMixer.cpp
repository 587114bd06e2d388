/*
 * Keeps a table of voices, each a clip with a fractional read position, and sums them into a
 * device buffer. Every mix first compares the table with what the scene's sources and the sound
 * manager ask for: new requests become voices, known ones get fresh settings, and those no longer
 * asked for are dropped or left to play out. Each remaining voice is then read at its own step, so
 * clips of differing rates share one output. Positions carry over between calls, so successive
 * buffers join without a gap.
 */
#include "platform/desktop/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Wav.h"
#include "platform/ui/SoundManager.h"

namespace platform::desktop {

// Both values are used as divisors when mixing, so each is held to at least 1.
AudioMixer::AudioMixer(int rate, int channels) : rate_(std::max(rate, 1)), channels_(std::max(channels, 1)) {}

float AudioMixer::Sample(const media::AudioClip& clip, double frame, int channel, int outChannels) {
    const int frames = clip.Samples();
    if (frame < 0.0 || frame >= frames) return 0.0f;
    const auto at = static_cast<int>(frame);
    // On the last frame both neighbours are the same sample: with 4 frames, 3.5 reads frame 3
    // twice instead of running past the data.
    const int next = std::min(at + 1, frames - 1);
    const auto t = static_cast<float>(frame - at);
    const std::span<const float> data = clip.Data();
    const int clipChannels = clip.Channels();
    auto value = [&](int ch) {
        const float a = data[static_cast<std::size_t>(at) * clipChannels + ch];
        const float b = data[static_cast<std::size_t>(next) * clipChannels + ch];
        // For example 0.4 and 0.8 at frame 2.25 give 0.4 + 0.4 * 0.25 = 0.5.
        return a + (b - a) * t;
    };
    if (clipChannels == 1) return value(0);
    if (clipChannels > outChannels && outChannels == 1) {
        float sum = 0.0f;
        for (int ch = 0; ch < clipChannels; ++ch) sum += value(ch);
        return sum / static_cast<float>(clipChannels);
    }
    // An output channel beyond the clip's last repeats that last one: channel 5 of a stereo clip
    // reads channel 1. Extra clip channels are left out when the output has two or more.
    return value(std::min(channel, clipChannels - 1));
}

// The start time counts only when the key is new; afterwards the voice runs on its own position
// and just takes over volume, loop and pause. A null or dead clip returns before the voice is
// marked as seen, so Gather treats it as no longer asked for.
void AudioMixer::Want(Key key, std::shared_ptr<media::AudioClip> clip, double startSeconds, float volume,
                      bool loop, bool paused) {
    if (!clip || !clip->IsAlive()) return;
    auto [it, added] = voices_.try_emplace(key);
    Voice& voice = it->second;
    if (added) {
        voice.clip = std::move(clip);
        voice.position = startSeconds * voice.clip->Frequency();
    }
    voice.volume = volume;
    voice.loop = loop;
    voice.paused = paused;
    voice.seen = true;
}

std::shared_ptr<media::AudioClip> AudioMixer::ClipOfSound(const std::string& database,
                                                          const std::string& name,
                                                          const std::shared_ptr<engine::Object>& given) {
    if (auto clip = std::dynamic_pointer_cast<media::AudioClip>(given)) return clip;
    // A sound added without a clip plays the sound file of its name, when there is one: packaged, or
    // generated into the build folder the program runs from.
    auto [it, added] = soundFiles_.try_emplace(name);
    if (!added) return it->second;
    std::vector<std::filesystem::path> folders{
        std::filesystem::path(engine::Application::StreamingAssetsPath())};
    std::error_code error;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // Looks beside the executable and in three folders above it: a program in /a/b/c/d tries the
    // assets folders of d, c, b and a. A failed symlink read leaves just the packaged folder.
    for (int up = 0; !error && up < 4 && !folder.empty(); ++up, folder = folder.parent_path())
        folders.push_back(folder / "assets");
    for (const std::filesystem::path& assets : folders) {
        const std::filesystem::path path = assets / "Sounds" / (name + ".wav");
        std::ifstream file(path, std::ios::binary);
        if (!file) continue;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        std::string reason;
        it->second = media::Wav::Decode(bytes, name, &reason);
        if (!it->second) engine::Log::Error("Sound: cannot read " + path.string() + ": " + reason);
        // The first file that opens decides, even when it cannot be decoded; later folders are not
        // tried.
        return it->second;
    }
    engine::Log::Warning("Sound: no clip for '" + database + "/" + name + "'; it plays silent");
    return it->second;
}

void AudioMixer::Gather() {
    for (auto& [key, voice] : voices_) voice.seen = false;
    // A source that started in this frame has already been moved on by the frame's step, which
    // nothing has played yet: a new voice starts that much earlier.
    const double unplayed = engine::Time::RealDeltaTime();
    // A source at 0.016 s after a 0.016 s frame starts at 0; one at 0.5 s starts at 0.484.
    const auto from = [unplayed](double seconds) { return std::max(seconds - unplayed, 0.0); };
    for (media::AudioSource* source : engine::FindObjectsOfType<media::AudioSource>()) {
        if (!source->IsActiveAndEnabled()) continue;
        const float volume = source->Mute() ? 0.0f : source->Volume();
        if (source->IsPlaying() || source->IsPaused()) {
            // A paused source keeps a voice it already has; it starts none.
            const Key key{source, source->PlayId()};
            if (source->IsPlaying() || voices_.count(key))
                Want(key, source->Clip(), from(source->PlaybackTime()), volume, source->Loop(),
                     source->IsPaused());
        }
        // One-shots carry no owner in their key, so their ids alone tell them apart.
        for (const media::AudioSource::Voice& shot : source->OneShots())
            Want({nullptr, shot.id}, shot.clip, from(shot.time), source->Mute() ? 0.0f : shot.volume, false,
                 source->IsPaused());
    }
    for (const auto& controller : ui::SoundManager::Playing()) {
        Want({controller.get(), 0},
             ClipOfSound(controller->Database(), controller->SoundName(), controller->Clip()), 0.0, 1.0f,
             controller->Loop(), false);
    }
    // A voice its source no longer asks for was stopped, unless it was about to end anyway: the
    // source's clock ends a clip up to a frame before the mixer has played it out.
    std::erase_if(voices_, [](const auto& entry) {
        const Voice& voice = entry.second;
        if (voice.seen) return false;
        const double left = (voice.clip->Samples() - voice.position) / voice.clip->Frequency();
        // A seen voice stays even when done, since erasing it would make the next Gather start the
        // same sound again. An unseen one with 0.05 s left is kept until Mix marks it done, and
        // the following Gather removes it.
        return voice.done || voice.loop || voice.paused || left > kEndingSeconds;
    });
}

void AudioMixer::Mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    Gather();
    const std::size_t frames = out.size() / static_cast<std::size_t>(channels_);
    for (auto& [key, voice] : voices_) {
        if (voice.paused || voice.done || !voice.clip->IsAlive()) continue;
        const media::AudioClip& clip = *voice.clip;
        // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz device moves 0.91875 each
        // time.
        const double step = static_cast<double>(clip.Frequency()) / rate_;
        const double length = clip.Samples();
        for (std::size_t f = 0; f < frames; ++f) {
            if (voice.position >= length) {
                if (!voice.loop) {
                    voice.done = true;
                    break;
                }
                // Keeping the remainder holds the loop in time: 1000.4 in a clip of 1000 frames
                // goes on at 0.4.
                voice.position = std::fmod(voice.position, length);
            }
            if (voice.volume > 0.0f) {
                for (int ch = 0; ch < channels_; ++ch)
                    out[f * channels_ + ch] += voice.volume * Sample(clip, voice.position, ch, channels_);
            }
            // The position moves on at zero volume too, so an unmuted voice is heard where it
            // would have been.
            voice.position += step;
        }
    }
    // Clamping waits until all voices are summed, so 0.8 + 0.5 comes out as 1.0 whatever the voice
    // order.
    for (float& value : out) value = std::clamp(value, -1.0f, 1.0f);
}

}  // namespace platform::desktop
