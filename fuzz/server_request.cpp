// Whole HTTP requests as the loopback cloud server reads them off a connection.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"
#include "fuzz/ServerPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Exchange(fuzz::Server().Port(), fuzz::Text(data, size));
    fuzz::Tidy();
    return 0;
}
