#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/WhenAll.h"
#include "platform/async/detail/Scheduler.h"

namespace platform::async {

namespace detail {

template <class T>
struct Race {
    TaskCompletionSource<std::size_t> source;
    std::vector<Task<T>> tasks;
    bool scheduled = false;

    // The earliest task in the list that has ended wins; its error, if it failed, is the outcome.
    void Decide() {
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (!tasks[i].IsCompleted()) continue;
            if (tasks[i].IsCompletedSuccessfully()) {
                source.TrySetResult(i);
            } else {
                source.TrySetException(tasks[i].Error());
            }
            break;
        }
        tasks.clear();  // the inputs hold this race in their waiters; let them go
    }
};

}  // namespace detail

// The index of the first task to end. When some have ended already, the earliest of them in the
// list wins at once. Otherwise the choice is made in the Continuations phase after the first one
// ends (in the same frame when that is before or during the phase), among all that have ended by
// then: ties within a frame go to the earliest in the list. Fails with the winner's error if it
// failed. An empty list fails with std::invalid_argument.
template <class T>
Task<std::size_t> WhenAny(std::vector<Task<T>> tasks) {
    if (tasks.empty()) {
        return Task<std::size_t>::FromException(
            std::make_exception_ptr(std::invalid_argument("WhenAny needs at least one task")));
    }
    auto race = std::make_shared<detail::Race<T>>();
    race->tasks = std::move(tasks);
    for (const auto& task : race->tasks) {
        if (task.IsCompleted()) {
            race->Decide();
            return race->source.Task();
        }
    }
    for (const auto& task : race->tasks) {
        task.OnCompleted([race] {
            if (race->scheduled) return;
            race->scheduled = true;
            auto& scheduler = detail::Scheduler::Get();
            scheduler.Add(engine::Phase::Continuations,
                          detail::Scheduler::FirstFrame(engine::Phase::Continuations, true), {}, [race] {
                              race->Decide();
                              return true;
                          });
        });
    }
    return race->source.Task();
}

template <class... Ts>
requires(sizeof...(Ts) > 0) Task<std::size_t> WhenAny(Task<Ts>... tasks) {
    return WhenAny(std::vector<Task<void>>{detail::Discard(std::move(tasks))...});
}

}  // namespace platform::async
