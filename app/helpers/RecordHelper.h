#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/media/AudioClip.h"

namespace zorp::Project::Helper {

// Records the reader's voice from the first microphone into a clip, and trims the clip to what
// was captured. One recording at a time for the whole app; main thread only.
class RecordHelper {
  public:
    using AudioClip = platform::media::AudioClip;

    static constexpr int Frequency = 44100;
    static inline int LengthSec = 30;

    // Captures `length` + 1 seconds at most from the first device. Without a microphone the
    // helper logs an error and stays idle.
    static void StartRecording(int length);
    // Ends the capture and hands `callback` a clip of exactly the captured sample frames (the
    // whole buffer when it ran full). Does nothing while idle; when nothing was captured the
    // recording is over but no clip is handed over and `callback` is not called.
    static void StopRecording(const std::function<void(std::shared_ptr<AudioClip>)>& callback);
    static bool HasMicrophone();

    // Saves `clip` as MP3 at `path` like a page recording (returns at once; encoded on a worker).
    static void SaveRecordClip(const std::shared_ptr<AudioClip>& clip, const std::string& path);
    // Loads the MPEG clip at the request URL `filePath` and names it `fileName`; fails when the
    // load does.
    static platform::async::Task<std::shared_ptr<AudioClip>> GetRecordClip(std::string filePath,
                                                                           std::string fileName);

    static bool IsRecording();
    // The capture buffer while recording; after a stop, the trimmed clip (or none).
    static std::shared_ptr<AudioClip> Clip();
};

}  // namespace zorp::Project::Helper
