#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/rx/Observable.h"

namespace platform::async {

namespace detail {

template <class T>
Task<void> Discard(Task<T> task) {
    co_await task;
}
inline Task<void> Discard(Task<void> task) {
    return task;
}

template <class T>
using ValueOrUnit = std::conditional_t<std::is_void_v<T>, rx::Unit, T>;

template <class T>
ValueOrUnit<T> ResultOrUnit(const Task<T>& task) {
    if constexpr (std::is_void_v<T>) {
        task.Result();
        return {};
    } else {
        return task.Result();
    }
}

}  // namespace detail

// Ends once every task has ended successfully; fails as soon as one of them fails (or is
// cancelled), with that task's error, without waiting for the others. An empty list ends at once.
inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    if (tasks.empty()) return CompletedTask();
    struct Join {
        TaskCompletionSource<void> source;
        std::size_t remaining = 0;
    };
    auto join = std::make_shared<Join>();
    join->remaining = tasks.size();
    for (const auto& task : tasks) {
        task.OnCompleted([join, task] {
            if (!task.IsCompletedSuccessfully()) {
                join->source.TrySetException(task.Error());
            } else if (--join->remaining == 0) {
                join->source.TrySetResult();
            }
        });
    }
    return join->source.Task();
}

// As above, with the values in list order.
template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    struct Join {
        TaskCompletionSource<std::vector<T>> source;
        std::vector<std::optional<T>> values;
        std::size_t remaining = 0;
    };
    auto join = std::make_shared<Join>();
    if (tasks.empty()) {
        join->source.TrySetResult({});
        return join->source.Task();
    }
    join->values.resize(tasks.size());
    join->remaining = tasks.size();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].OnCompleted([join, i, task = tasks[i]] {
            if (!task.IsCompletedSuccessfully()) {
                join->source.TrySetException(task.Error());
                return;
            }
            join->values[i] = task.Result();
            if (--join->remaining > 0) return;
            std::vector<T> values;
            values.reserve(join->values.size());
            for (auto& value : join->values) values.push_back(std::move(*value));
            join->source.TrySetResult(std::move(values));
        });
    }
    return join->source.Task();
}

namespace detail {

// One tuple parameter: g++ 12 cannot copy a parameter pack into a coroutine frame.
template <class... Ts>
Task<std::tuple<ValueOrUnit<Ts>...>> JoinValues(std::tuple<Task<Ts>...> tasks) {
    Task<void> joined =
        WhenAll(std::apply([](const auto&... t) { return std::vector<Task<void>>{Discard(t)...}; }, tasks));
    co_await joined;
    co_return std::apply(
        [](const auto&... all) { return std::tuple<ValueOrUnit<Ts>...>(ResultOrUnit(all)...); }, tasks);
}

}  // namespace detail

// Tasks of different kinds: Task<void> when all are void, else a tuple of the values in argument
// order (rx::Unit in place of a void task).
template <class... Ts>
requires(sizeof...(Ts) > 0) auto WhenAll(Task<Ts>... tasks) {
    if constexpr ((std::is_void_v<Ts> && ...)) {
        return WhenAll(std::vector<Task<void>>{std::move(tasks)...});
    } else {
        return detail::JoinValues(std::tuple<Task<Ts>...>(std::move(tasks)...));
    }
}

}  // namespace platform::async
