// PNG and JPEG bytes as pictures arrive from files, the gallery and the network.
#include "fuzz/FuzzSupport.h"
#include "platform/media/ImageConversion.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto texture =
        platform::media::ImageConversion::LoadImage(std::span<const std::uint8_t>(data, size), &error);
    if (texture && texture->Width() * texture->Height() <= 64 * 64) {
        // What decoded encodes again.
        platform::media::ImageConversion::EncodeToPNG(*texture);
    }
    return 0;
}
