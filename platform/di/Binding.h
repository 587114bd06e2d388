#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace platform::di {

class Container;
class IInitializable;
class IDisposable;

namespace detail {

// One type a binding answers to, and how to turn the concrete object into it.
struct Contract {
    std::type_index type;
    void* (*cast)(void* concrete) = nullptr;  // null until the concrete type is known
};

// One binding statement: the types it answers to and the single object behind them.
struct Binding {
    enum class State { Empty, Creating, Ready };

    std::string id;
    std::vector<Contract> contracts;
    std::string concreteName;

    // Makes the object (registering ownership with the container) and returns it as the
    // concrete type; null until a source is chosen.
    std::function<void*(Container&)> make;
    // Finds the lifecycle interfaces of a made object.
    void (*lifecycle)(void* concrete, IInitializable*& init, IDisposable*& dispose) = nullptr;
    // Field injection of an instance given from outside, run when the container is built.
    void (*inject)(Container& container, void* concrete) = nullptr;

    bool nonLazy = false;
    bool lifecycleType = false;  // the concrete type implements IInitializable or IDisposable
    State state = State::Empty;
    void* object = nullptr;
    IInitializable* init = nullptr;
    IDisposable* dispose = nullptr;
};

template <class T, class C>
void* CastTo(void* concrete) {
    return static_cast<void*>(static_cast<C*>(static_cast<T*>(concrete)));
}

}  // namespace detail
}  // namespace platform::di
