#pragma once

#include <stdexcept>
#include <string>

namespace platform::async {

// What awaiting a cancelled operation throws. A task that ends with it counts as cancelled, not faulted.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
    explicit OperationCanceledException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::async
