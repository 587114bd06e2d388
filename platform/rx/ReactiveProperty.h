#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <utility>

#include "platform/rx/Observable.h"

namespace platform::rx {

template <class T>
class ReadOnlyReactiveProperty;

namespace detail {

template <class T>
struct PropertyState {
    explicit PropertyState(T initial) : value(std::move(initial)) {}
    T value;
    Subject<T> changes;

    // A subscriber gets the current value at once, then every change. It is registered before the
    // current value is delivered, so a change made from that first call reaches it too.
    static Observable<T> Stream(std::weak_ptr<const PropertyState> weak) {
        return Observable<T>([weak](Observer<T> observer) -> Disposable {
            auto state = weak.lock();
            if (!state) {
                observer.Completed();
                return Disposable();
            }
            auto shared = std::make_shared<Observer<T>>(std::move(observer));
            Disposable d = state->changes.AsObservable().Subscribe(Observer<T>{
                [shared](const T& v) { shared->Next(v); },
                [shared](std::exception_ptr e) { shared->Error(e); }, [shared] { shared->Completed(); }});
            const T current = state->value;
            try {
                shared->Next(current);
            } catch (...) {
                d.Dispose();
                throw;
            }
            return d;
        });
    }
};

}  // namespace detail

// A value that others follow: a subscriber receives the current value at once and then every
// change; assigning the value it already holds notifies nobody.
template <class T>
class ReactiveProperty {
public:
    ReactiveProperty() : ReactiveProperty(T{}) {}
    explicit ReactiveProperty(T initial) : state_(std::make_shared<State>(std::move(initial))) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;
    ReactiveProperty(ReactiveProperty&&) noexcept = default;
    ReactiveProperty& operator=(ReactiveProperty&&) noexcept = default;

    const T& Value() const { return state_->value; }

    void SetValue(const T& value) {
        if constexpr (std::equality_comparable<T>) {
            if (state_->value == value) return;
        }
        SetValueAndForceNotify(value);
    }
    // Stores and notifies even when the value is unchanged.
    void SetValueAndForceNotify(const T& value) {
        auto state = state_;  // a handler may destroy this property
        state->value = value;
        // Handlers get a copy: one of them may assign again while the others are still told.
        const T delivered = state->value;
        state->changes.OnNext(delivered);
    }

    bool HasObservers() const { return state_->changes.HasObservers(); }

    Observable<T> AsObservable() const { return State::Stream(state_); }
    operator Observable<T>() const { return AsObservable(); }  // NOLINT: a property is a stream
    ReadOnlyReactiveProperty<T> AsReadOnly() const;

    template <class... Args>
    Disposable Subscribe(Args&&... args) const {
        return AsObservable().Subscribe(std::forward<Args>(args)...);
    }

private:
    friend class ReadOnlyReactiveProperty<T>;
    using State = detail::PropertyState<T>;
    std::shared_ptr<State> state_;
};

// A view of a property for those who may follow it but not set it. Keeps the value readable
// even after the property itself is gone.
template <class T>
class ReadOnlyReactiveProperty {
public:
    explicit ReadOnlyReactiveProperty(const ReactiveProperty<T>& property) : state_(property.state_) {}

    const T& Value() const { return state_->value; }
    Observable<T> AsObservable() const { return detail::PropertyState<T>::Stream(state_); }
    operator Observable<T>() const { return AsObservable(); }  // NOLINT: a property is a stream

    template <class... Args>
    Disposable Subscribe(Args&&... args) const {
        return AsObservable().Subscribe(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const detail::PropertyState<T>> state_;
};

template <class T>
ReadOnlyReactiveProperty<T> ReactiveProperty<T>::AsReadOnly() const {
    return ReadOnlyReactiveProperty<T>(*this);
}

}  // namespace platform::rx
