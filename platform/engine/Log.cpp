/*
 * Hands each log line to every live capture and then to stdout, with the capture list and the echo
 * switch shared behind one mutex. Each capture also guards its own entries. Write takes the shared
 * mutex first and a capture's second, while the readers take only the second, so the order is
 * never reversed.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace platform::engine {
namespace {

// Built on first use, so a log call from another file's static initialiser already finds it ready.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Log::Capture*>& Captures() {
    static std::vector<Log::Capture*> captures;
    return captures;
}

bool& Echo() {
    static bool echo = true;
    return echo;
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::SetEcho(bool echo) {
    std::lock_guard lock(LogMutex());
    Echo() = echo;
}

void Log::Write(LogLevel level, std::string_view message) {
    // Held to the end, the lock keeps lines from two threads whole and in one order for captures
    // and stdout alike. The mutex is not recursive, so nothing called from here may log.
    std::lock_guard lock(LogMutex());
    for (Capture* capture : Captures()) capture->Add(level, message);
    if (!Echo()) return;
    const char* prefix = level == LogLevel::Warning ? "Warning: " : level == LogLevel::Error ? "Error: " : "";
    // A string_view need not be null-terminated, so its length goes in as the precision.
    std::fprintf(stdout, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    std::fflush(stdout);
}

Log::Capture::Capture() {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

Log::Capture::~Capture() {
    // Waits out a Write in progress, which may still be calling Add on this capture.
    std::lock_guard lock(LogMutex());
    auto& all = Captures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Log::Capture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

std::vector<LogEntry> Log::Capture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> Log::Capture::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& entry : entries_) lines.push_back(entry.message);
    return lines;
}

// Takes no lock itself: Count does, and locking mutex_ twice on one thread is undefined.
bool Log::Capture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool Log::Capture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& entry) {
        return entry.level == level && entry.message.find(fragment) != std::string::npos;
    });
}

std::size_t Log::Capture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& entry) {
        return entry.message.find(fragment) != std::string::npos;
    }));
}

void Log::Capture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::string DescribeException(std::exception_ptr error) {
    // rethrow_exception needs a non-null pointer.
    if (!error) return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace platform::engine
