// The page decoration settings (assets/settings/page-decorations.json).
#include <exception>

#include "app/core/PageDecorationAssets.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::FreshFolder("decorations") / "page-decorations.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        zorp::Project::SO::PageDecorationAssets::Read(file);
    } catch (const std::exception&) {
        // A refused file is the reader's defined answer.
    }
    return 0;
}
