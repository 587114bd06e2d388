/*
 * Copies a stream block by block, judging by gcount, so a short last block is still written.
 */
#include "app/artrack/ExtendUtility.h"

#include <array>

void ExtendUtility::CopyTo(std::istream& input, std::ostream& output) {
    std::array<char, 16384> buffer;
    for (;;) {
        input.read(buffer.data(), buffer.size());
        const std::streamsize got = input.gcount();
        if (got <= 0) break;
        output.write(buffer.data(), got);
    }
}
