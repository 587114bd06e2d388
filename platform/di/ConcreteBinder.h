/*
 * Fills in the part of a binding that says where its object comes from. Each source stores a
 * type-erased `make` that the container calls when the object is first needed, plus the hooks that
 * find its lifecycle interfaces. An instance from outside is marked ready at once, so its
 * lifecycle pointers are found here and not at creation. Every source hands over a void pointer
 * made from exactly a T pointer, because the contract casts start by turning it back into one.
 */
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/di/Container.h"

namespace platform::di {

namespace detail {
template <class R>
struct IsUniquePtr : std::false_type {};
template <class U, class D>
struct IsUniquePtr<std::unique_ptr<U, D>> : std::true_type {};
}  // namespace detail

// The step of a binding statement that knows the concrete type and chooses its source.
template <class T>
class ConcreteBinder {
public:
    explicit ConcreteBinder(detail::Binding& binding) : binding_(&binding) {}

    ConcreteBinder& WithId(std::string id) {
        binding_->id = std::move(id);
        return *this;
    }

    // The container builds the one T, with its constructor dependencies, and owns it.
    ScopeBinder AsSingle() {
        static_assert(detail::Buildable<T, typename Dependencies<T>::type>::value,
                      "the container cannot construct this type: declare its constructor dependencies with "
                      "`using Inject = platform::di::Ctor<...>;` or bind it FromInstance / FromMethod");
        binding_->make = [](Container& c) -> void* {
            // Instantiate resolves the dependencies first, so they enter the container's owned
            // list before this object does and are freed after it.
            std::shared_ptr<T> object = c.Instantiate<T>();
            T* raw = object.get();
            c.Own(std::move(object));
            return raw;
        };
        binding_->lifecycle = &detail::Lifecycle<T>;
        binding_->lifecycleType = std::is_base_of_v<IInitializable, T> || std::is_base_of_v<IDisposable, T>;
        return ScopeBinder(*binding_);
    }

    // An object made elsewhere; not owned. Its fields are injected when the container is built.
    template <class U>
    ScopeBinder FromInstance(U* instance) {
        static_assert(std::is_convertible_v<U*, T*>, "the instance is not a T");
        if (!instance) throw DiError("FromInstance was given no " + TypeName<T>());
        // Converts before the address is erased to void. If T is the second base of U, the two
        // addresses can differ, and storing the U address would make every later cast wrong.
        T* object = instance;
        binding_->object = object;
        binding_->state = detail::Binding::State::Ready;
        // Not needed to get the object, since the binding is already ready, but Build rejects a
        // binding whose `make` is empty.
        binding_->make = [object](Container&) -> void* { return object; };
        detail::Lifecycle<T>(object, binding_->init, binding_->dispose);
        if constexpr (FieldInjectable<T>) {
            binding_->inject = [](Container& c, void* p) { c.Inject(*static_cast<T*>(p)); };
        }
        return ScopeBinder(*binding_);
    }

    // `make` is called once, with the binding's container or with nothing, and gives
    // a std::unique_ptr (owned by the container) or a plain pointer (not owned).
    template <class F>
    ScopeBinder FromMethod(F make) {
        // std::function needs a copyable target, so a callable that captures a unique_ptr by move
        // does not compile here. `mutable` lets the callable change its own state.
        binding_->make = [make = std::move(make)](Container& c) mutable -> void* {
            auto result = [&] {
                // A callable that can be invoked both ways gets the container.
                if constexpr (std::is_invocable_v<F&, Container&>) {
                    return make(c);
                } else {
                    return make();
                }
            }();
            using R = decltype(result);
            if constexpr (detail::IsUniquePtr<R>::value) {
                static_assert(std::is_convertible_v<typename R::pointer, T*>, "the method does not make a T");
                // Materialise turns a null result into a DiError, so no binding becomes ready
                // without an object.
                if (!result) return nullptr;
                T* raw = result.get();
                // The shared_ptr takes over the unique_ptr's deleter, so a custom one still runs
                // when the container frees the object.
                c.Own(std::shared_ptr<typename R::element_type>(std::move(result)));
                return raw;
            } else {
                static_assert(std::is_pointer_v<R> && std::is_convertible_v<R, T*>,
                              "FromMethod must give a std::unique_ptr or a pointer to a T");
                T* raw = result;
                return raw;
            }
        };
        binding_->lifecycle = &detail::Lifecycle<T>;
        binding_->lifecycleType = std::is_base_of_v<IInitializable, T> || std::is_base_of_v<IDisposable, T>;
        return ScopeBinder(*binding_);
    }

private:
    detail::Binding* binding_;
};

template <class T, class... Interfaces>
ConcreteBinder<T> Container::BindInterfacesAndSelfTo() {
    return Bind<T, Interfaces...>().template To<T>();
}

// T itself is not a contract here, so Resolve<T>() does not find this binding. With no interfaces
// the contract list is empty, and only the lifecycle hooks reach the object.
template <class T, class... Interfaces>
ConcreteBinder<T> Container::BindInterfacesTo() {
    return Bind<Interfaces...>().template To<T>();
}

}  // namespace platform::di
