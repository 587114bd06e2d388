// The app's command line: NUL-separated arguments.
#include <cmath>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (char c : fuzz::Text(data, size)) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) arguments.push_back(current);
    std::string error;
    const auto options = zorp::AppMain::Parse(arguments, error);
    if (!options) return 0;
    // Whatever is accepted can be run: its frame count fits the loop's counter.
    if (options->seconds) {
        const double frames =
            std::ceil(*options->seconds / options->step.value_or(zorp::AppMain::kRealTimeStep));
        if (!(frames < 9.0e18)) __builtin_trap();
    }
    return 0;
}
