#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/CancellationToken.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/ThreadPool.h"
#include "platform/async/detail/Scheduler.h"

namespace platform::async {

// Runs `work` on a ThreadPool worker; the task ends on the main loop, in the Posted phase of the
// frame after the work has finished, with its value or its error. `work` must not touch scene
// state. A token cancelled by then makes the task cancelled (the work itself runs to its end).
// Work that finishes after a loop reset delivers nothing. With g++ 12, keep a capturing lambda in
// a named local rather than writing it inside the co_await expression (see Task.h).
template <class F, class R = std::decay_t<std::invoke_result_t<F&>>>
Task<R> RunOnThreadPool(F work, CancellationToken token = {}) {
    TaskCompletionSource<R> source;
    if (token.IsCancellationRequested()) {
        source.TrySetCanceled();
        return source.Task();
    }
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto fn = std::make_shared<F>(std::move(work));
    const auto epoch = detail::Scheduler::Get().Epoch();
    ThreadPool::Get().Run(
        [fn, outcome] {
            try {
                if constexpr (std::is_void_v<R>) {
                    (*fn)();
                    outcome->value.emplace(true);
                } else {
                    outcome->value.emplace((*fn)());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
        },
        [source, outcome, token, epoch] {
            if (epoch != detail::Scheduler::Get().Epoch()) return;
            if (token.IsCancellationRequested()) {
                source.TrySetCanceled();
            } else if (outcome->error) {
                source.TrySetException(outcome->error);
            } else if constexpr (std::is_void_v<R>) {
                source.TrySetResult();
            } else {
                source.TrySetResult(std::move(*outcome->value));
            }
        });
    return source.Task();
}

}  // namespace platform::async
