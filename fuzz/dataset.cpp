// A dataset's two files. The input is the .xml, a NUL byte, then the .dat. The .dat's length and
// checksum fields are filled in from what follows them so that the payload's reader is reached;
// a wrong checksum alone is refused early.
#include "platform/ar/Dataset.h"

#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/ar/Crc32.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::Text(data, size);
    const auto split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    const auto xml = input.substr(0, split);
    std::string dat(input.substr(split + 1));
    constexpr std::size_t kHeader = 20;  // magic, version, payload length, checksum
    if (dat.size() >= kHeader) {
        const std::uint64_t length = dat.size() - kHeader;
        const std::uint32_t crc = platform::ar::Crc32::Of(dat.data() + kHeader, length);
        for (int i = 0; i < 8; ++i) dat[8 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        for (int i = 0; i < 4; ++i) dat[16 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    const auto folder = fuzz::FreshFolder("dataset");
    fuzz::WriteFile(folder / "Fuzz.xml", xml);
    fuzz::WriteFile(folder / "Fuzz.dat", dat);
    platform::ar::Dataset::Load("Fuzz", folder.string());
    return 0;
}
