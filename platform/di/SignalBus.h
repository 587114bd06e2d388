#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/di/TypeName.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

namespace platform::di {

class Container;

// Typed signals between presenters and models. A signal type must be declared before it
// carries anything. A bus sees its own declarations first, then its parent's: a scene's bus
// fires and subscribes project signals on the project's channel (reaching project and scene
// subscribers alike), while signals declared on the scene's bus stay in the scene. Handlers run
// synchronously, in subscription order. Subscriptions a bus made on its parent's channels end
// when the bus is destroyed. Main thread only.
class SignalBus {
public:
    explicit SignalBus(SignalBus* parent = nullptr);
    ~SignalBus();
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    // Binds a SignalBus in `container` whose parent is the bus of the container's parent, if any.
    static void Install(Container& container);

    template <class T>
    void DeclareSignal();
    template <class T>
    bool IsDeclared() const;

    // Delivers to every handler before returning. An undeclared signal is logged and dropped.
    template <class T>
    void Fire(const T& signal);
    template <class T>
    requires std::default_initializable<T>
    void Fire() { Fire(T{}); }
    // Like Fire, but an undeclared signal is dropped silently.
    template <class T>
    void TryFire(const T& signal);
    template <class T>
    requires std::default_initializable<T>
    void TryFire() { TryFire(T{}); }

    template <class T>
    rx::Disposable Subscribe(std::function<void(const T&)> handler);
    template <class T>
    rx::Disposable Subscribe(std::function<void()> handler);
    template <class T>
    rx::Observable<T> GetStream();

private:
    struct Channel {
        virtual ~Channel() = default;
    };
    template <class T>
    struct TypedChannel : Channel {
        rx::Subject<T> subject;
    };
    struct State {
        std::weak_ptr<State> parent;
        std::unordered_map<std::type_index, std::unique_ptr<Channel>> channels;
        std::vector<rx::Disposable> forwarded;  // subscriptions made here on a parent's channel

        void Track(rx::Disposable subscription);
    };

    // The channel of T seen from `from`, and the bus state that owns it.
    template <class T>
    static rx::Subject<T>* Find(const std::shared_ptr<State>& from, std::shared_ptr<State>& owner);
    static void Warn(const std::string& message);

    std::shared_ptr<State> state_;
};

template <class T>
rx::Subject<T>* SignalBus::Find(const std::shared_ptr<State>& from, std::shared_ptr<State>& owner) {
    for (std::shared_ptr<State> s = from; s; s = s->parent.lock()) {
        auto it = s->channels.find(std::type_index(typeid(T)));
        if (it != s->channels.end()) {
            owner = s;
            return &static_cast<TypedChannel<T>&>(*it->second).subject;
        }
    }
    return nullptr;
}

template <class T>
void SignalBus::DeclareSignal() {
    auto& slot = state_->channels[std::type_index(typeid(T))];
    if (slot) {
        Warn("Signal " + TypeName<T>() + " declared twice; the first declaration stays");
        return;
    }
    slot = std::make_unique<TypedChannel<T>>();
}

template <class T>
bool SignalBus::IsDeclared() const {
    std::shared_ptr<State> owner;
    return Find<T>(state_, owner) != nullptr;
}

template <class T>
void SignalBus::Fire(const T& signal) {
    std::shared_ptr<State> owner;  // keeps the channel alive if a handler tears this bus down
    rx::Subject<T>* subject = Find<T>(state_, owner);
    if (!subject) {
        Warn("Signal " + TypeName<T>() + " fired but never declared; ignored");
        return;
    }
    subject->OnNext(signal);
}

template <class T>
void SignalBus::TryFire(const T& signal) {
    std::shared_ptr<State> owner;
    if (rx::Subject<T>* subject = Find<T>(state_, owner)) subject->OnNext(signal);
}

template <class T>
rx::Observable<T> SignalBus::GetStream() {
    std::shared_ptr<State> owner;
    if (!Find<T>(state_, owner)) {
        Warn("Signal " + TypeName<T>() + " streamed but never declared; ignored");
        return rx::Observable<T>();
    }
    std::weak_ptr<State> weak = state_;
    return rx::Observable<T>::Create([weak](rx::Observer<T> observer) -> rx::Disposable {
        auto self = weak.lock();
        std::shared_ptr<State> channelOwner;
        rx::Subject<T>* subject = self ? Find<T>(self, channelOwner) : nullptr;
        if (!subject) {
            observer.Completed();  // the bus is gone
            return rx::Disposable();
        }
        rx::Disposable subscription = subject->AsObservable().Subscribe(std::move(observer));
        if (channelOwner != self) self->Track(subscription);
        return subscription;
    });
}

template <class T>
rx::Disposable SignalBus::Subscribe(std::function<void(const T&)> handler) {
    std::shared_ptr<State> owner;
    if (!Find<T>(state_, owner)) {
        Warn("Signal " + TypeName<T>() + " subscribed but never declared; ignored");
        return rx::Disposable();
    }
    return GetStream<T>().Subscribe(std::move(handler));
}

template <class T>
rx::Disposable SignalBus::Subscribe(std::function<void()> handler) {
    return Subscribe<T>(std::function<void(const T&)>([h = std::move(handler)](const T&) { h(); }));
}

}  // namespace platform::di
