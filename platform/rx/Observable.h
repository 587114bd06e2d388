/*
 * Provides push streams: an Observable wraps a function that is run for each subscription, while a
 * Subject broadcasts to a list of observers held in shared state. Observables made from a subject
 * refer to that state weakly, so they do not keep it alive. A subject delivers from a snapshot of
 * its list, which lets handlers subscribe, dispose or destroy the subject meanwhile. Nothing here
 * locks, so a subject and its subscriptions need to be used from one thread.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/rx/Disposable.h"

namespace platform::rx {

// The value of a stream that carries no data.
struct Unit {
    bool operator==(const Unit&) const { return true; }
};

// Callbacks may be left empty: values and completion are then ignored, but an error is logged so
// it does not vanish. The observer does not remember that a stream has ended; whoever drives it
// must stop calling after Error or Completed.
template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onCompleted;

    void Next(const T& value) const {
        if (onNext) onNext(value);
    }
    void Error(std::exception_ptr error) const {
        if (onError) {
            onError(error);
        } else {
            engine::Log::Error("Unhandled stream error: " + engine::DescribeException(error));
        }
    }
    void Completed() const {
        if (onCompleted) onCompleted();
    }
};

// A read-only stream: anything that can be subscribed to. Cheap to copy.
// Delivery is synchronous, on the caller's thread, in subscription order.
// Operators live in Operators.h and compose with `|`.
template <class T>
class Observable {
public:
    using ValueType = T;
    using SubscribeFn = std::function<Disposable(Observer<T>)>;

    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    static Observable Create(SubscribeFn subscribe) { return Observable(std::move(subscribe)); }

    // A default-made stream never calls the observer, not even to complete, and returns an empty
    // handle.
    Disposable Subscribe(Observer<T> observer) const {
        if (!subscribe_) return Disposable();
        return subscribe_(std::move(observer));
    }
    Disposable Subscribe(std::function<void(const T&)> onNext,
                         std::function<void(std::exception_ptr)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }
    // For streams of Unit and for callers that ignore the value.
    Disposable Subscribe(std::function<void()> onNext) const {
        // No error callback is passed on, so errors reach the log.
        return Subscribe(Observer<T>{[fn = std::move(onNext)](const T&) { fn(); }, {}, {}});
    }

    explicit operator bool() const { return static_cast<bool>(subscribe_); }

private:
    SubscribeFn subscribe_;
};

namespace detail {

// Observers of a subject, kept in subscription order. Removal during delivery is safe.
template <class T>
struct SubjectState {
    // Shared between the list and delivery snapshots, so an entry stays valid while it is being
    // called. Clearing the alive flag is what unsubscribes it.
    struct Entry {
        std::uint64_t id;
        Observer<T> observer;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    bool completed = false;
    std::exception_ptr error;

    // Disposal only marks an entry; the list is tidied here, after a delivery or before a new
    // subscription.
    void Prune() {
        std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
    }
};

}  // namespace detail

// A hot stream with no replay. After completion (or an error) a new subscriber gets only that.
template <class T>
class Subject {
public:
    Subject() : state_(std::make_shared<detail::SubjectState<T>>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Moving hands over the shared state, so existing subscriptions and observables follow the new
    // object.
    Subject(Subject&&) noexcept = default;
    Subject& operator=(Subject&&) noexcept = default;

    void OnNext(const T& value) {
        if (state_->completed || state_->error) return;
        auto state = state_;  // a handler may destroy this subject
        // An observer added by a handler misses the current value, and one disposed by a handler
        // is skipped: if the first of three disposes the third, only the first two get the value.
        auto snapshot = state->entries;
        for (auto& entry : snapshot) {
            if (entry->alive) entry->observer.Next(value);
        }
        state->Prune();
    }
    void OnNext() requires std::is_same_v<T, Unit> { OnNext(Unit{}); }
    void OnCompleted() {
        if (state_->completed || state_->error) return;
        // Set before any handler runs, so a nested OnNext or OnCompleted returns at once and a
        // handler that subscribes again gets the completion immediately.
        state_->completed = true;
        auto state = state_;
        // Taking the entries out of the state frees the observers and their captures when this
        // call returns, even if the subject lives on.
        auto snapshot = std::move(state->entries);
        state->entries.clear();
        for (auto& entry : snapshot) {
            if (entry->alive) {
                entry->alive = false;
                entry->observer.Completed();
            }
        }
    }
    void OnError(std::exception_ptr error) {
        if (state_->completed || state_->error) return;
        // Kept for later subscribers, and it also marks the subject as ended.
        state_->error = error;
        auto state = state_;
        auto snapshot = std::move(state->entries);
        state->entries.clear();
        for (auto& entry : snapshot) {
            if (entry->alive) {
                entry->alive = false;
                entry->observer.Error(error);
            }
        }
    }

    // Disposed entries can stay in the list until the next prune, so its size alone would not
    // answer this.
    bool HasObservers() const {
        for (auto& e : state_->entries)
            if (e->alive) return true;
        return false;
    }
    bool IsCompleted() const { return state_->completed || state_->error; }

    Observable<T> AsObservable() const {
        std::weak_ptr<detail::SubjectState<T>> weak = state_;
        return Observable<T>([weak](Observer<T> observer) -> Disposable {
            auto state = weak.lock();
            // The subject is gone and can send nothing more, so a late subscriber sees a completed
            // stream. Observers already subscribed are not told when a subject is destroyed.
            if (!state) {
                observer.Completed();
                return Disposable();
            }
            if (state->error) {
                observer.Error(state->error);
                return Disposable();
            }
            if (state->completed) {
                observer.Completed();
                return Disposable();
            }
            // Without this, repeated subscribing and disposing would pile up dead entries on a
            // subject that never emits.
            state->Prune();
            auto entry = std::make_shared<typename detail::SubjectState<T>::Entry>();
            entry->id = state->nextId++;
            entry->observer = std::move(observer);
            state->entries.push_back(entry);
            // Weak, so a handle does not keep its observer alive. Disposing leaves the list
            // untouched, which makes it harmless during delivery, but the observer's captures live
            // on until the next prune.
            std::weak_ptr<typename detail::SubjectState<T>::Entry> weakEntry = entry;
            return Disposable([weakEntry] {
                if (auto e = weakEntry.lock()) e->alive = false;
            });
        });
    }
    operator Observable<T>() const { return AsObservable(); }  // NOLINT: a subject is a stream

    // Shorthand for AsObservable().Subscribe(...).
    template <class... Args>
    Disposable Subscribe(Args&&... args) const {
        return AsObservable().Subscribe(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<detail::SubjectState<T>> state_;
};

}  // namespace platform::rx
