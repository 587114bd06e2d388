/*
 * Finishes an operation exactly once and runs its callbacks, logging one that throws so that the
 * rest still run.
 */
#include "platform/engine/AsyncOperation.h"

#include <exception>

#include "platform/engine/Log.h"

namespace platform::engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete(bool failed) {
    if (done_) return;
    done_ = true;
    failed_ = failed;
    if (!failed) progress_ = 1.0f;
    // Moved to a local list so the loop owns what it walks; a callback registered meanwhile runs
    // at once, because done_ is already true.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& callback : callbacks) {
        try {
            callback(*this);
        } catch (...) {
            Log::Error("Scene operation callback for '" + sceneName_ +
                       "' failed: " + DescribeException(std::current_exception()));
        }
    }
}

}  // namespace platform::engine
