#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::ar {

// CRC-32 (IEEE 802.3), the checksum of dataset files.
class Crc32 {
  public:
    static std::uint32_t Of(const void* data, std::size_t size);
};

}  // namespace platform::ar
