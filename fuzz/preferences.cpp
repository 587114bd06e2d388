// The preferences file as the app finds it in its data folder.
#include "platform/engine/Preferences.h"

#include "fuzz/FuzzSupport.h"

using platform::engine::Preferences;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::FreshFolder("preferences") / "preferences.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    Preferences::Load(file.string());
    Preferences::GetString("language");
    Preferences::GetInt("page");
    Preferences::HasKey("x");
    Preferences::SetString("x", "y");
    Preferences::Save();
    Preferences::Load(file.string());  // what was saved reads back
    return 0;
}
