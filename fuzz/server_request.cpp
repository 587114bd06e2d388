// Whole HTTP requests as the loopback cloud server reads them off a connection (fed in memory).
#include "fuzz/FuzzSupport.h"
#include "fuzz/ServerPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Serve(fuzz::Text(data, size));
    fuzz::Tidy();
    return 0;
}
