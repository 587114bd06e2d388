#pragma once

#include <filesystem>
#include <string>

// The Home screen's art: the menu wheel's sectors (each fully transparent outside its own slice,
// so the app's alpha hit test picks the slice under the finger), its base, the needle, the toggle
// looks and the panel background. Drawn from a JSON description into PNG files.
namespace homeart {

std::string DefaultSource();
// Writes <name>.png for every piece into `outDir` and a list of them as home-art.json.
void Draw(const std::filesystem::path& source, const std::filesystem::path& outDir);

}  // namespace homeart
