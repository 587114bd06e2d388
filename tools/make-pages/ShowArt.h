#pragma once

#include <filesystem>
#include <string>

#include "tools/make-pages/BookArt.h"

namespace showart {

// The Show scene's content for every page listed in `showSource` (assets/book/show.json): the
// animal model built from the page's own shapes in `bookSource` (each shape triangulated and raised
// into a relief, page coordinates as its UVs, parts grouped for the short animation) as
// models/<id>.json, and the sprites sprites/<id>-{name,button,animal,title,txt,foot}.png, under
// `out`. Throws std::runtime_error on a malformed source.
void WriteShowContent(const bookart::Book& book, const std::string& bookSource, const std::string& showSource,
                      const std::filesystem::path& out);

}  // namespace showart
