/*
 * Records sound into clips, with one capture per device name held in a process-wide state that Get
 * returns. Start resolves the device, creates the clip, stores a Capture and registers Advance
 * with the frame loop. Advance then writes new sample frames, either read from the back end by
 * FeedFromDevice or computed by Sample from the elapsed time. A capture goes away through End, a
 * restart, a full buffer without looping, a change of back end or test source, or a frame loop
 * reset. The caller shares ownership of the clip, so the recording outlives its capture.
 */
#include "platform/media/Microphone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform::media {
namespace {

using engine::FrameLoop;
using engine::Log;
using engine::Time;

// A running capture; being present in State::captures is what counts as recording. `written` keeps
// counting past the clip's length: the write position is that count modulo the length, while
// fullness is judged from the raw count.
struct Capture {
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    int frequency = 0;
    // Advance measures elapsed time from here for headless captures; captures fed by a device go
    // by what the back end delivers instead.
    double startTime = 0.0;
    std::int64_t written = 0;  // sample frames captured since Start
    bool device = false;       // fed by the device back end
};

struct State {
    std::vector<std::string> devices;
    int channels = 1;
    Microphone::SampleSource source;        // empty: silence (or clipSource)
    std::shared_ptr<AudioClip> clipSource;  // played from its start at every capture
    // Keyed by the resolved name, so a capture started with "" is stored under the first device's
    // real name.
    std::map<std::string, Capture> captures;
    // 0 while Advance is not registered, which is how Start knows to add it.
    engine::HookId hook = 0;
    std::shared_ptr<MicrophoneBackend> backend;
    // Scratch buffer for FeedFromDevice, kept here so its capacity is reused from frame to frame.
    std::vector<float> incoming;
};

// The first call also registers the reset handler, once. On a reset the handler closes the open
// devices before the state is overwritten, because the overwrite drops both the back end and the
// list of names to close.
State& Get() {
    static State state;
    static const bool hooked = [] {
        FrameLoop::Get().OnReset([] {
            if (state.backend)
                for (const auto& [device, capture] : state.captures) state.backend->Close(device);
            state = State{};
        });
        return true;
    }();
    (void)hooked;
    return state;
}

// Headless sound for one channel of one frame: the callback wins over the clip, and silence is the
// fallback. Clip frames are picked by rate ratio: frame 10 of a 16000 Hz capture from a 48000 Hz
// clip reads clip frame 30. Past the clip's end the result is silence, not a repeat.
float Sample(const State& state, std::int64_t frame, int frequency, int channel) {
    if (state.source) return state.source(frame, channel);
    const AudioClip* clip = state.clipSource.get();
    if (!clip) return 0.0f;
    // The nearest frame of the clip at the capture's rate.
    const auto at =
        static_cast<std::int64_t>(std::llround(static_cast<double>(frame) * clip->Frequency() / frequency));
    if (at >= clip->Samples()) return 0.0f;
    // The channel index stays in range because SetTestSource takes the channel count from this
    // clip and drops running captures before changing it.
    return clip->Data()[static_cast<std::size_t>(at) * clip->Channels() + channel];
}

// Moves what the device captured into the clip; true once a capture that does not loop is full.
bool FeedFromDevice(State& state, const std::string& device, Capture& c) {
    if (!state.backend) return true;
    // Read appends, so what the previous frame or another device left must go first.
    state.incoming.clear();
    state.backend->Read(device, state.incoming);
    const std::int64_t length = c.clip->Samples();
    const int channels = c.clip->Channels();
    const std::size_t frames = state.incoming.size() / static_cast<std::size_t>(channels);
    // Frames are stored one by one so that a looping capture can wrap in the middle of a batch:
    // with a clip of 8000 frames, frame 8005 lands at index 5. Without looping, whatever arrives
    // after the clip is full is dropped.
    for (std::size_t f = 0; f < frames; ++f, ++c.written) {
        if (!c.loop && c.written >= length) return true;
        c.clip->SetData(std::span<const float>(state.incoming).subspan(f * channels, channels),
                        static_cast<int>(c.written % length));
    }
    // Checked again after the loop so that a batch which fills the clip exactly ends the capture
    // now, not a frame later.
    return !c.loop && c.written >= length;
}

// Runs once a frame while registered and brings all captures up to date. Captures are erased
// during the walk, so the iterator moves on through erase's result or an increment, never both.
void Advance() {
    State& state = Get();
    const double now = Time::RealtimeSinceStartup();
    for (auto it = state.captures.begin(); it != state.captures.end();) {
        Capture& c = it->second;
        if (c.device) {
            if (FeedFromDevice(state, it->first, c)) {
                // The device is closed before the erase because the name passed to it is the map's
                // own key.
                state.backend->Close(it->first);
                it = state.captures.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        // The target is computed from the total time since Start, not from the last frame's step,
        // so rounding errors do not add up: 0.25 s at 16000 Hz gives 4000 frames however many
        // steps it took.
        const auto target = static_cast<std::int64_t>(std::llround((now - c.startTime) * c.frequency));
        const std::int64_t length = c.clip->Samples();
        const int channels = c.clip->Channels();
        std::vector<float> frame(static_cast<std::size_t>(channels));
        bool full = false;
        for (; c.written < target; ++c.written) {
            if (!c.loop && c.written >= length) {
                full = true;
                break;
            }
            for (int ch = 0; ch < channels; ++ch) frame[ch] = Sample(state, c.written, c.frequency, ch);
            c.clip->SetData(frame, static_cast<int>(c.written % length));
        }
        if (full || (!c.loop && c.written >= length)) {
            it = state.captures.erase(it);  // a full buffer ends a capture that does not loop
        } else {
            ++it;
        }
    }
    // With nothing left to capture the hook is removed; zeroing it lets the next Start register
    // again.
    if (state.captures.empty() && state.hook) {
        FrameLoop::Get().Remove(state.hook);
        state.hook = 0;
    }
}

// The device list of the back end in use (the back end's is read afresh: devices come and go).
const std::vector<std::string>& DeviceList(State& state) {
    if (state.backend) state.devices = state.backend->Devices();
    return state.devices;
}

// Turns a caller's name into an entry of the device list, "" meaning the first; null when there is
// no match. The pointer refers into state.devices, which the next DeviceList call may rewrite, so
// it must not be kept.
const std::string* Resolve(State& state, const std::string& deviceName) {
    const std::vector<std::string>& devices = DeviceList(state);
    if (deviceName.empty()) return devices.empty() ? nullptr : &devices.front();
    auto it = std::find(devices.begin(), devices.end(), deviceName);
    return it == devices.end() ? nullptr : &*it;
}

}  // namespace

std::vector<std::string> Microphone::Devices() {
    return DeviceList(Get());
}

// Open devices are closed through the old back end before it is replaced. Captures, device names
// and test sound all belong to the old set-up and are cleared with it; clips already handed out
// stay with their holders.
void Microphone::SetBackend(std::shared_ptr<MicrophoneBackend> backend) {
    State& state = Get();
    if (state.backend)
        for (const auto& [device, capture] : state.captures) state.backend->Close(device);
    state.captures.clear();
    state.devices.clear();
    state.source = nullptr;
    state.clipSource = nullptr;
    state.backend = std::move(backend);
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSec,
                                             int frequency) {
    State& state = Get();
    const std::string* device = Resolve(state, deviceName);
    if (!device) {
        Log::Error(state.devices.empty() ? std::string("Microphone: no microphone device")
                                         : "Microphone: unknown device '" + deviceName + "'");
        return nullptr;
    }
    // The product is taken in 64 bits so the test itself cannot overflow: 50000 s at 48000 Hz is
    // 2.4 billion frames, beyond an int, and is refused. The int multiplication further down
    // relies on this.
    if (lengthSec <= 0 || frequency <= 0 ||
        static_cast<std::int64_t>(lengthSec) * frequency > std::numeric_limits<int>::max()) {
        Log::Error("Microphone: length " + std::to_string(lengthSec) + " s and frequency " +
                   std::to_string(frequency) + " Hz must be positive and give a clip of a sane size");
        return nullptr;
    }
    // A device copy first: a restart on the same device closes the old capture.
    const std::string name = *device;
    int channels = state.channels;
    if (state.backend) {
        if (state.captures.count(name)) state.backend->Close(name);
        // The old capture is gone before Open is tried, so if Open fails the device is left
        // without a capture.
        state.captures.erase(name);
        channels = state.backend->Open(name, frequency);
        if (channels <= 0) {
            Log::Error("Microphone: the device '" + name + "' cannot capture");
            return nullptr;
        }
    }
    Capture capture;
    capture.clip = AudioClip::Create("Microphone", lengthSec * frequency, channels, frequency);
    capture.device = state.backend != nullptr;
    capture.loop = loop;
    capture.frequency = frequency;
    capture.startTime = Time::RealtimeSinceStartup();
    // Taken before the capture is moved into the map, since the move empties it.
    auto clip = capture.clip;
    state.captures[name] = std::move(capture);
    if (!state.hook)
        state.hook = FrameLoop::Get().Add(
            engine::Phase::Input, [] { Advance(); }, -100);
    return clip;
}

void Microphone::End(const std::string& deviceName) {
    State& state = Get();
    const std::string* device = Resolve(state, deviceName);
    if (!device) return;
    auto it = state.captures.find(*device);
    if (it == state.captures.end()) return;
    if (it->second.device && state.backend) state.backend->Close(it->first);
    state.captures.erase(it);
}

bool Microphone::IsRecording(const std::string& deviceName) {
    State& state = Get();
    const std::string* device = Resolve(state, deviceName);
    return device && state.captures.count(*device) > 0;
}

int Microphone::GetPosition(const std::string& deviceName) {
    State& state = Get();
    const std::string* device = Resolve(state, deviceName);
    if (!device) return 0;
    auto it = state.captures.find(*device);
    if (it == state.captures.end()) return 0;
    // The clip has at least one frame, as Start refuses shorter ones, so the modulo is defined.
    // After 20000 frames into a looping clip of 16000 the position is 4000.
    return static_cast<int>(it->second.written % it->second.clip->Samples());
}

void Microphone::SetTestSource(std::shared_ptr<AudioClip> clip, std::string deviceName) {
    if (!clip) {
        SetTestDevices({});
        return;
    }
    State& state = Get();
    // Must come before the assignments below, as it clears the device list and the sources. It
    // also ends running captures, whose clips may have a different channel count.
    Microphone::SetBackend(nullptr);
    state.devices = {std::move(deviceName)};
    state.channels = clip->Channels();
    state.source = nullptr;
    state.clipSource = std::move(clip);
}

void Microphone::SetTestSource(SampleSource source, int channels, std::string deviceName) {
    State& state = Get();
    Microphone::SetBackend(nullptr);
    state.devices = {std::move(deviceName)};
    state.channels = std::max(1, channels);
    state.source = std::move(source);
    state.clipSource = nullptr;
}

void Microphone::SetTestDevices(std::vector<std::string> deviceNames, int channels) {
    State& state = Get();
    Microphone::SetBackend(nullptr);
    state.devices = std::move(deviceNames);
    state.channels = std::max(1, channels);
    state.source = nullptr;
    state.clipSource = nullptr;
}

}  // namespace platform::media
