/*
 * Starts a binding statement by registering its contracts with the container, then passes the same
 * binding on to the step that chooses a source. To<>() fixes the concrete type; the shortcuts for
 * a single contract go through it as well, so the casts and the name are set before any source.
 */
#pragma once

#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/di/Container.h"

namespace platform::di {

// The first step of a binding statement: the types it answers to. With one contract and no
// To<>(), the contract is its own concrete type.
template <class... Contracts>
class ContractBinder {
public:
    explicit ContractBinder(detail::Binding& binding) : binding_(&binding) {}

    template <class T>
    ConcreteBinder<T> To() {
        static_assert((std::is_convertible_v<T*, Contracts*> && ...),
                      "the concrete type lacks a bound interface");
        // Same types in the same order as Bind registered, so the container's index by type stays
        // right and only the casts are new. For Bind<IPageView>().To<ReadPageView>(), the cast
        // goes from void to ReadPageView, then to IPageView.
        binding_->contracts = {
            detail::Contract{std::type_index(typeid(Contracts)), &detail::CastTo<T, Contracts>}...};
        binding_->concreteName = TypeName<T>();
        return ConcreteBinder<T>(*binding_);
    }

    ContractBinder& WithId(std::string id) {
        binding_->id = std::move(id);
        return *this;
    }

    // With several contracts there is no single type to take as the concrete one, so To<>() has to
    // be called explicitly.
    ScopeBinder AsSingle() requires(sizeof...(Contracts) == 1) { return To<Contracts...>().AsSingle(); }
    template <class U>
    ScopeBinder FromInstance(U* instance) requires(sizeof...(Contracts) == 1) {
        return To<Contracts...>().FromInstance(instance);
    }
    template <class F>
    ScopeBinder FromMethod(F make) requires(sizeof...(Contracts) == 1) {
        return To<Contracts...>().FromMethod(std::move(make));
    }

private:
    detail::Binding* binding_;
};

template <class... Contracts>
ContractBinder<Contracts...> Container::Bind() {
    // The reference survives later Bind calls, but not Dispose, which destroys the bindings.
    detail::Binding& binding = AddBinding({std::type_index(typeid(Contracts))...});
    return ContractBinder<Contracts...>(binding);
}

}  // namespace platform::di
