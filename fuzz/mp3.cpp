// MP3 recordings as they are read back from the data folder.
#include "fuzz/FuzzSupport.h"
#include "platform/media/AudioClip.h"
#include "platform/media/Mp3Decoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto clip =
        platform::media::Mp3Decoder::Decode(std::span<const std::uint8_t>(data, size), "fuzz", &error);
    if (clip && (clip->Samples() <= 0 || clip->Channels() <= 0 || clip->Frequency() <= 0)) __builtin_trap();
    return 0;
}
