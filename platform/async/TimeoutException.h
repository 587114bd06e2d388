#pragma once

#include <stdexcept>
#include <string>

namespace platform::async {

// A time limit ran out first. Deliberately not a cancellation, so callers can tell the two apart.
class TimeoutException : public std::runtime_error {
public:
    TimeoutException() : std::runtime_error("The operation has timed out.") {}
    explicit TimeoutException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::async
