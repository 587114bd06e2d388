#pragma once

#include <filesystem>
#include <string>

#include "tools/make-pages/BookArt.h"

namespace bookart {

// The pictures of the Record and Story scenes: the page cards, each page's model picture (its
// print), background variants from its scenery, title banners, the six icons, the list items
// with their marks, the controls, and the start and ask screens. Deterministic: the same
// sources give the same pixels.
class RecordArt {
  public:
    static std::string DefaultSource();
    // Writes under `assetsDir`/record and `assetsDir`/story; throws std::runtime_error for a
    // missing or malformed source. Returns how many pictures it wrote.
    static int Draw(const Book& book, const std::string& bookSource, const std::string& artSource,
                    const std::filesystem::path& assetsDir);
};

}  // namespace bookart
