#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Plain lines to stdout. Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Silence stdout (captures still see every line).
    static void SetEcho(bool echo);

    // Records every line written while it lives; tests read them back.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<LogEntry> Entries() const;
        std::vector<std::string> Lines() const;
        bool Contains(std::string_view fragment) const;
        bool Contains(LogLevel level, std::string_view fragment) const;
        std::size_t Count(std::string_view fragment) const;
        void Clear();

    private:
        friend class Log;
        void Add(LogLevel level, std::string_view message);
        mutable std::mutex mutex_;
        std::vector<LogEntry> entries_;
    };
};

// The text of the exception in flight, for "caught" log lines.
std::string DescribeException(std::exception_ptr error);

}  // namespace platform::engine
