/*
 * Collects what a stream delivers so that a test can compare it afterwards: Watch subscribes an
 * observer that appends to a log, and the accessors read that log.
 */
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/rx/Observable.h"

namespace rxtest {

// Records what a stream delivers. The observer it hands out shares its log, so it may be copied.
template <class T>
struct Recorder {
    struct Log {
        std::vector<T> values;
        int completions = 0;
        std::vector<std::string> errors;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    platform::rx::Observer<T> Observer() const {
        // A copy of the pointer, so the handlers do not capture this and the log stays alive for
        // as long as a subscription does, even if the recorder goes first.
        auto l = log;
        return {[l](const T& v) { l->values.push_back(v); },
                [l](std::exception_ptr e) { l->errors.push_back(platform::engine::DescribeException(e)); },
                [l] { ++l->completions; }};
    }
    template <class S>
    platform::rx::Disposable Watch(const S& stream) const {
        // Callers may ignore the returned handle, which leaves the subscription running.
        return stream.Subscribe(Observer());
    }

    const std::vector<T>& Values() const { return log->values; }
    bool Completed() const { return log->completions > 0; }
    int Completions() const { return log->completions; }
    const std::vector<std::string>& Errors() const { return log->errors; }
};

}  // namespace rxtest
