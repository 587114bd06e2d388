#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/AudioMixer.h"
#include "platform/engine/FrameLoop.h"

namespace platform::desktop {

// The sound device: one SDL audio output fed by the mixer once a frame, with the frame's real time
// worth of samples on top of a short lead, so the device never runs dry between frames. Without a
// device (none, or SDL_AUDIODRIVER=dummy) the app runs silent, which the log says once.
class SdlAudio {
  public:
    // Seconds of sound queued ahead of the frame.
    static constexpr double kLeadSeconds = 0.1;
    // More than this queued means the device has stalled: mixing waits for it.
    static constexpr double kMaxQueuedSeconds = 1.0;

    // Opens the default output and hooks the mixer into the frame loop; false (silent) without one.
    static bool Open();
    static void Close();
    static bool IsOpen();
    static const AudioMixer* Mixer();

    // Mixes and queues `seconds` of sound (the frame hook passes the frame's real time).
    static void Pump(double seconds);
    // Seconds of sound queued and not yet played.
    static double Queued();
    // SDL reports an audio device gone: when it is the output, the app goes on silent.
    static void DeviceRemoved(unsigned deviceId);
};

}  // namespace platform::desktop
