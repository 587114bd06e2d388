#pragma once

#include <stdexcept>
#include <string>

namespace platform::di {

// A binding that cannot be made or resolved: missing, ambiguous, misused.
class DiError : public std::runtime_error {
public:
    explicit DiError(const std::string& message) : std::runtime_error(message) {}
};

// Two objects that need each other to be constructed; the message names the whole loop.
class CycleError : public DiError {
public:
    explicit CycleError(const std::string& message) : DiError(message) {}
};

}  // namespace platform::di
