/*
 * Turns a clip's load state into a one-shot stream by filtering frame ticks and mapping the first
 * that passes to the clip.
 */
#include "app/helpers/AudioClipExtensions.h"

#include "platform/rx/FrameStreams.h"
#include "platform/rx/Operators.h"

platform::rx::Observable<std::shared_ptr<platform::media::AudioClip>>
AudioClipExtensions::WaitLoadCompleteAsync(std::shared_ptr<platform::media::AudioClip> audioClip) {
    using platform::media::AudioDataLoadState;
    // The extra first tick lets an already loaded clip through without waiting for a frame. A null
    // clip does not pass the filter.
    return platform::rx::EveryUpdate() | platform::rx::StartWith(platform::rx::Unit{}) |
           platform::rx::Where(
               [audioClip] { return audioClip && audioClip->LoadState() == AudioDataLoadState::Loaded; }) |
           platform::rx::First() | platform::rx::Select([audioClip] { return audioClip; });
}
