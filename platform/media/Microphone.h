#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"

namespace platform::media {

// Microphone capture into a clip used as a ring buffer, on the main thread.
// The capture advances once a frame (Input phase) by the real time elapsed since Start, so a
// fixed-step test gets exactly step x frequency sample frames per frame.
// Without a looping buffer the capture ends by itself when the clip is full; the position of a
// device that is not recording is 0.
//
// Headless back end: the devices and their sound are what a test gives; none by default,
// which means "no microphone". A device back end (the desktop's capture) replaces it: then the
// devices are the back end's and each frame moves what the device captured into the clip.
class MicrophoneBackend {
  public:
    virtual ~MicrophoneBackend() = default;
    virtual std::vector<std::string> Devices() = 0;
    // Starts capturing on `device` at `frequency`; the channel count it delivers, 0 when it cannot.
    virtual int Open(const std::string& device, int frequency) = 0;
    // Appends the interleaved sample frames captured since the last call.
    virtual void Read(const std::string& device, std::vector<float>& out) = 0;
    virtual void Close(const std::string& device) = 0;
};

class Microphone {
  public:
    // Null: the headless back end again.
    static void SetBackend(std::shared_ptr<MicrophoneBackend> backend);

    static std::vector<std::string> Devices();

    // Starts capturing on `deviceName` ("" is the first device) into a new clip of lengthSec
    // seconds at `frequency`, replacing a capture already running there. Null (with an error
    // line) for an unknown device, no device at all, or a non-positive length or frequency.
    static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec,
                                            int frequency);
    static void End(const std::string& deviceName);
    static bool IsRecording(const std::string& deviceName);
    // The next sample frame the capture writes in its clip.
    static int GetPosition(const std::string& deviceName);

    // Test sound: the value of `channel` at sample frame `frame` (counted from the start of a capture).
    using SampleSource = std::function<float(std::int64_t frame, int channel)>;
    static constexpr const char* TestDeviceName = "Test Microphone";

    // One device that plays `clip` from its start at every capture (resampled by nearest
    // sample to the capture's rate), then silence; the device has the clip's channel count.
    static void SetTestSource(std::shared_ptr<AudioClip> clip, std::string deviceName = TestDeviceName);
    static void SetTestSource(SampleSource source, int channels = 1, std::string deviceName = TestDeviceName);
    // Devices that capture silence (an empty list: no microphone).
    static void SetTestDevices(std::vector<std::string> deviceNames, int channels = 1);
};

}  // namespace platform::media
