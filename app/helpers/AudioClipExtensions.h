#pragma once

#include <memory>

#include "platform/media/AudioClip.h"
#include "platform/rx/Observable.h"

// Waits on audio clips.
class AudioClipExtensions {
  public:
    // Checks at once and then once per frame whether the clip's samples have loaded; then emits
    // the clip once and completes. Disposing before that ends the wait silently.
    static platform::rx::Observable<std::shared_ptr<platform::media::AudioClip>> WaitLoadCompleteAsync(
        std::shared_ptr<platform::media::AudioClip> audioClip);
};
