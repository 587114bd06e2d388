#include <iostream>
#include <string>
#include <vector>

#include "app/AppMain.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = zorp::AppMain::Parse(arguments, error);
    if (!options) {
        if (!error.empty()) std::cerr << error << "\n";
        std::cerr << zorp::AppMain::Usage();
        return error.empty() ? 0 : 2;
    }
    return zorp::AppMain::Run(*options);
}
