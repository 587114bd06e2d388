/*
 * Keeps one recording in static state: starting fills a fixed-size capture buffer, and stopping
 * copies the captured part into a new clip that replaces the buffer. While the recording flag is
 * set after a start, the clip is not null, which lets the stop use it unchecked. Loading and
 * saving clips do not touch this state.
 */
#include "app/helpers/RecordHelper.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "app/helpers/FileHelper.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/media/Microphone.h"
#include "platform/net/FileLoad.h"

namespace zorp::Project::Helper {
namespace {

using platform::engine::Log;
using platform::media::Microphone;

struct State {
    bool isRecording = false;
    std::string defaultMicrophone;
    std::shared_ptr<RecordHelper::AudioClip> clip;
};

// The helper's state is static, like the app's single recording; a loop reset starts it over.
State& Get() {
    static State state;
    static const bool hooked = [] {
        // A static initialiser runs once, so the reset handler is registered on the first access
        // only. It also restores LengthSec, which is a public variable and not part of State.
        platform::engine::FrameLoop::Get().OnReset([] {
            state = State{};
            RecordHelper::LengthSec = 30;
        });
        return true;
    }();
    (void)hooked;
    return state;
}

// Shortest round-trip form of a float, as the log lines show lengths.
std::string Format(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void RecordHelper::StartRecording(int length) {
    State& state = Get();
    const auto devices = Microphone::Devices();
    if (devices.empty()) {
        Log::Error("RecordHelper: no microphone to record from");
        return;
    }
    state.isRecording = true;
    state.defaultMicrophone = devices.front();
    // The device name is stored first because the stop must query and end the same device. The
    // false turns looping off, and one spare second is added: length 30 asks for 31 seconds, or
    // 1,367,100 sample frames at 44,100 Hz.
    state.clip = Microphone::Start(state.defaultMicrophone, false, length + 1, Frequency);
    if (!state.clip) {
        Log::Error("RecordHelper: the microphone '" + state.defaultMicrophone + "' did not start");
        state.isRecording = false;
    }
}

void RecordHelper::StopRecording(const std::function<void(std::shared_ptr<AudioClip>)>& callback) {
    State& state = Get();
    if (!state.isRecording) return;
    // This local reference keeps the buffer alive after state.clip is replaced further down.
    const std::shared_ptr<AudioClip> buffer = state.clip;
    Log::Info("clip: " + buffer->ToString());
    Log::Info("length: " + Format(buffer->Length()));
    Log::Info("channels: " + std::to_string(buffer->Channels()));
    Log::Info("samples: " + std::to_string(buffer->Samples()));

    // A capture that does not loop ends by itself once its buffer is full (the microphone runs on
    // real time, so a stall can fill it before the caller stops): then the whole buffer is the take.
    const bool ranFull = !Microphone::IsRecording(state.defaultMicrophone);
    // Both the recording check and the position have to be read before End, while the capture
    // still exists to be asked.
    const int position = ranFull ? buffer->Samples() : Microphone::GetPosition(state.defaultMicrophone);
    Log::Info("position: " + std::to_string(position));
    Microphone::End(state.defaultMicrophone);

    if (position <= 0) {
        Log::Warning("RecordHelper: nothing was recorded");
        platform::engine::Object::Destroy(buffer.get());
        state.clip = nullptr;
        state.isRecording = false;
        return;
    }

    const int channels = buffer->Channels();
    // Samples() counts frames per channel, so the float arrays are sized by frames times channels.
    // With two channels, 44,100 frames take 88,200 floats, and a stop at position 22,050 keeps the
    // first 44,100.
    std::vector<float> soundData(static_cast<std::size_t>(buffer->Samples()) * channels);
    buffer->GetData(soundData, 0);
    std::vector<float> newData(static_cast<std::size_t>(position) * channels);
    Log::Info("soundData: " + std::to_string(soundData.size()));
    Log::Info("newData: " + std::to_string(newData.size()));
    std::copy(soundData.begin(), soundData.begin() + static_cast<std::ptrdiff_t>(newData.size()),
              newData.begin());

    auto clip = AudioClip::Create(buffer->Name(), position, channels, buffer->Frequency());
    clip->SetData(newData, 0);

    platform::engine::Object::Destroy(buffer.get());
    // The state is settled before the callback runs, so inside it IsRecording() is already false,
    // Clip() returns the trimmed clip, and a new recording can be started.
    state.clip = clip;
    state.isRecording = false;
    if (callback) callback(clip);
}

bool RecordHelper::HasMicrophone() {
    const auto devices = Microphone::Devices();
    for (const auto& device : devices) Log::Info("Microphone.device: " + device);
    return !devices.empty();
}

void RecordHelper::SaveRecordClip(const std::shared_ptr<AudioClip>& clip, const std::string& path) {
    FileHelper::SaveRecording(clip, path);
}

// The strings are taken by value because the coroutine uses them after its suspension, when a
// caller's own strings may be gone.
platform::async::Task<std::shared_ptr<RecordHelper::AudioClip>> RecordHelper::GetRecordClip(
    std::string filePath, std::string fileName) {
    Log::Info(" -> load clip: " + filePath);
    auto clip =
        co_await platform::net::FileLoad::LoadAudioClipAsync(filePath, platform::net::AudioType::MPEG);
    // The exception is thrown inside the task, so the failure comes out where the task is awaited.
    if (!clip) throw std::runtime_error("RecordHelper: cannot load the clip '" + filePath + "'");
    clip->SetName(fileName);
    Log::Info(" -> clip loaded: " + fileName);
    co_return clip;
}

bool RecordHelper::IsRecording() {
    return Get().isRecording;
}

std::shared_ptr<RecordHelper::AudioClip> RecordHelper::Clip() {
    return Get().clip;
}

}  // namespace zorp::Project::Helper
