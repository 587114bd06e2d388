/*
 * Feeds an SDL output device by queueing samples rather than through a callback. Open starts the
 * audio subsystem, builds a mixer for the format the device really has, queues a first stretch of
 * sound and adds a late-update hook. That hook calls Pump, which turns the frame's time into a
 * whole number of sample frames, mixes them and queues them. One static state holds the device,
 * mixer and hook, and Close undoes them, also when the device disappears.
 */
#include "platform/desktop/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform::desktop {
namespace {

// After the updates of the frame, so the voices started in it sound at once.
constexpr int kMixOrder = 1000;

// A nonzero device means open; the subsystem flag records an audio init that Close still has to
// balance.
struct State {
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<AudioMixer> mixer;
    std::vector<float> buffer;
    double owed = 0.0;  // fractions of a sample frame carried to the next pump
    engine::HookId hook = 0;
    bool subsystem = false;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool SdlAudio::Open() {
    State& s = S();
    if (s.device) return true;
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        engine::Log::Info("Sound: the dummy audio driver is chosen; the app runs silent");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("Sound: no audio device (") + SDL_GetError() +
                             "); the app runs silent");
        return false;
    }
    s.subsystem = true;
    // No callback is set, which SDL_QueueAudio requires. Rate and channel count may come back
    // changed, the sample format may not, so the mixer's floats fit as they are.
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!s.device) {
        engine::Log::Warning(std::string("Sound: no audio device (") + SDL_GetError() +
                             "); the app runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystem = false;
        return false;
    }
    s.mixer = std::make_unique<AudioMixer>(have.freq, have.channels);
    s.owed = 0.0;
    engine::Log::Info("Sound: " + std::string(SDL_GetCurrentAudioDriver()) + " output at " +
                      std::to_string(have.freq) + " Hz, " + std::to_string(have.channels) + " channels");
    Pump(kLeadSeconds);
    // SDL opens the device paused, so playback starts with sound already in the queue.
    SDL_PauseAudioDevice(s.device, 0);
    s.hook = engine::FrameLoop::Get().Add(
        engine::Phase::LateUpdate, [] { Pump(engine::Time::RealDeltaTime()); }, kMixOrder);
    return true;
}

// Each step checks its own part, so a second call, or one after a failed Open, does nothing. The
// hook goes first so that no pump is left in the loop for a closed device.
void SdlAudio::Close() {
    State& s = S();
    if (s.hook) engine::FrameLoop::Get().Remove(s.hook);
    s.hook = 0;
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    s.mixer.reset();
    if (s.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystem = false;
}

bool SdlAudio::IsOpen() {
    return S().device != 0;
}

const AudioMixer* SdlAudio::Mixer() {
    return S().mixer.get();
}

void SdlAudio::DeviceRemoved(unsigned deviceId) {
    // Ids of other outputs are ignored.
    if (!S().device || S().device != deviceId) return;
    engine::Log::Warning("Sound: the audio device went away; the app runs silent");
    Close();
}

double SdlAudio::Queued() {
    State& s = S();
    if (!s.device || !s.mixer) return 0.0;
    // At 48000 Hz with 2 channels this is 48000 * 2 * 4 = 384000 bytes a second, so 38400 queued
    // bytes are 0.1 s.
    const double bytesPerSecond = static_cast<double>(s.mixer->Rate()) * s.mixer->Channels() * sizeof(float);
    return SDL_GetQueuedAudioSize(s.device) / bytesPerSecond;
}

void SdlAudio::Pump(double seconds) {
    State& s = S();
    if (!s.device || !s.mixer) return;
    // The device's clock and the frames' drift apart a little: keep the queue near the lead.
    const double queued = Queued();
    if (queued > kMaxQueuedSeconds) return;
    // With 0.03 s queued, below half the lead, the frame's time grows by 0.07 s to restore the 0.1
    // s lead.
    if (queued < kLeadSeconds / 2) seconds += kLeadSeconds - queued;
    const double exact = std::max(seconds, 0.0) * s.mixer->Rate() + s.owed;
    const auto frames = static_cast<std::size_t>(exact);
    // At 44100 Hz a frame of 0.0167 s is 736.47 sample frames: 736 are mixed and 0.47 is carried
    // over, so rounding never adds up to lost sound.
    s.owed = exact - static_cast<double>(frames);
    if (frames == 0) return;
    s.buffer.resize(frames * static_cast<std::size_t>(s.mixer->Channels()));
    s.mixer->Mix(s.buffer);
    if (SDL_QueueAudio(s.device, s.buffer.data(), static_cast<Uint32>(s.buffer.size() * sizeof(float))) !=
        0) {
        engine::Log::Error(std::string("Sound: the device refused samples: ") + SDL_GetError());
    }
}

}  // namespace platform::desktop
