#pragma once

#include <istream>
#include <ostream>

class ExtendUtility {
  public:
    ExtendUtility() = delete;
    // Copies `input` to `output` in blocks through one 16384-byte buffer until a read gives nothing.
    static void CopyTo(std::istream& input, std::ostream& output);
};
