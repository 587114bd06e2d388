#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/di/Binding.h"
#include "platform/di/DiError.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/Lazy.h"
#include "platform/di/ScopeBinder.h"
#include "platform/di/TypeName.h"

namespace platform::di {

template <class T>
class ConcreteBinder;
template <class... Contracts>
class ContractBinder;
template <class D>
struct Arg;
class SignalBus;

// Bindings from types (and optional ids) to single objects, with lookup in a parent container.
//
//   c.Bind<UserModel>().AsSingle().NonLazy();                 // built by the container, eagerly
//   c.Bind<IPageView>().To<ReadPageView>().FromInstance(&v);  // an object made elsewhere
//   c.BindInterfacesAndSelfTo<HomeView, IVisible>().FromInstance(&homeView);
//   c.BindInterfacesTo<LockedPresenter>().AsSingle();         // only initialised and disposed
//   c.Bind<Group>().WithId("cloud").FromInstance(&main);      // resolved with Resolve<Group>("cloud")
//   c.Bind<Thing>().FromMethod([](Container& c) { return std::make_unique<Thing>(...); });
//
// Each binding statement holds one object (the container-built ones are owned and freed on
// Dispose, after every IDisposable has been disposed). Build() creates the non-lazy objects and
// every object whose type is IInitializable or IDisposable, in binding order, resolving their
// dependencies recursively, then initialises them in binding order. Main thread only.
class Container {
public:
    explicit Container(Container* parent = nullptr) : parent_(parent) {}
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Container* Parent() const { return parent_; }

    // Binding (before Build only).
    template <class... Contracts>
    ContractBinder<Contracts...> Bind();
    template <class T, class... Interfaces>
    ConcreteBinder<T> BindInterfacesAndSelfTo();
    // Answers only to the listed interfaces; with none listed the object is only initialised and disposed.
    template <class T, class... Interfaces>
    ConcreteBinder<T> BindInterfacesTo();
    template <class T>
    ScopeBinder BindInstance(T& instance);
    // Declares a signal on the SignalBus bound here (include SignalBus.h to use it).
    template <class Signal, class Bus = SignalBus>
    void DeclareSignal() {
        Resolve<Bus>().template DeclareSignal<Signal>();
    }

    // Resolution. Own bindings first, then the parent's; an id matches only the same id.
    template <class T>
    T& Resolve(std::string_view id = {});
    template <class T>
    T* TryResolve(std::string_view id = {});
    // Every id-less binding of T, own ones first, then the parent's.
    template <class T>
    std::vector<T*> ResolveAll();
    template <class T>
    Lazy<T> ResolveLazy(std::string_view id = {});

    // A new object of T, not owned by the container: constructor(args..., dependencies...),
    // then field injection. Factories use it.
    template <class T, class... Args>
    std::unique_ptr<T> Instantiate(Args&&... args);
    // Field injection of an object made elsewhere (does nothing for a class without InjectFields).
    template <class T>
    void Inject(T& object);

    void Build();
    // Disposes every created IDisposable in binding order, then frees owned objects newest first.
    // The container answers no more resolutions afterwards. Safe to call twice.
    void Dispose();
    bool IsBuilt() const { return built_; }
    bool IsDisposed() const { return disposed_; }

private:
    template <class T>
    friend class ConcreteBinder;
    template <class... Contracts>
    friend class ContractBinder;

    detail::Binding& AddBinding(std::vector<std::type_index> contracts);
    void* ResolveRaw(const std::type_info& type, std::string_view id, bool required);
    void* Produce(detail::Binding& binding, const detail::Contract& contract);
    void* Materialise(detail::Binding& binding);
    std::vector<void*> ResolveAllRaw(const std::type_info& type);
    std::vector<std::pair<detail::Binding*, const detail::Contract*>> Matches(const std::type_info& type,
                                                                              std::string_view id);
    void Own(std::shared_ptr<void> object) { owned_.push_back(std::move(object)); }
    void CheckOpen(const char* what) const;
    Container& Root();
    std::string Chain();

    Container* parent_;
    std::vector<std::unique_ptr<detail::Binding>> bindings_;
    std::unordered_map<std::type_index, std::vector<detail::Binding*>> byContract_;
    std::vector<std::shared_ptr<void>> owned_;      // in creation order
    std::vector<const detail::Binding*> building_;  // objects under construction (root only)
    bool built_ = false;
    bool tearingDown_ = false;
    bool disposed_ = false;
};

// How one constructor dependency is obtained (see Ctor in Inject.h).
template <class D>
struct Arg {
    static D Get(Container& c) { return c.Resolve<D>(); }
};
template <class T>
struct Arg<T&> {
    static T& Get(Container& c) { return c.Resolve<std::remove_const_t<T>>(); }
};
template <class T>
struct Arg<T*> {
    static T* Get(Container& c) { return c.TryResolve<std::remove_const_t<T>>(); }
};
template <class T>
struct Arg<Lazy<T>> {
    static Lazy<T> Get(Container& c) { return c.ResolveLazy<T>(); }
};

namespace detail {

template <class T, class Deps, class... Args>
struct Buildable : std::false_type {};
template <class T, class... Ds, class... Args>
struct Buildable<T, Ctor<Ds...>, Args...>
    : std::is_constructible<T, Args..., decltype(Arg<Ds>::Get(std::declval<Container&>()))...> {};

template <class T, class... Ds, class... Args>
std::unique_ptr<T> Construct(Container& c, Ctor<Ds...>, Args&&... args) {
    // Braced initialisation resolves the dependencies left to right, so creation order is fixed.
    std::tuple<decltype(Arg<Ds>::Get(c))...> deps{Arg<Ds>::Get(c)...};
    return std::apply(
        [&](auto&&... d) {
            return std::make_unique<T>(std::forward<Args>(args)..., std::forward<decltype(d)>(d)...);
        },
        std::move(deps));
}

template <class T>
void Lifecycle(void* concrete, IInitializable*& init, IDisposable*& dispose) {
    T* object = static_cast<T*>(concrete);
    if constexpr (std::is_base_of_v<IInitializable, T>) {
        init = object;
    } else if constexpr (std::is_polymorphic_v<T>) {
        init = dynamic_cast<IInitializable*>(object);
    }
    if constexpr (std::is_base_of_v<IDisposable, T>) {
        dispose = object;
    } else if constexpr (std::is_polymorphic_v<T>) {
        dispose = dynamic_cast<IDisposable*>(object);
    }
}

}  // namespace detail

template <class T>
T& Container::Resolve(std::string_view id) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, Container>) {
        return *this;
    } else {
        return *static_cast<T*>(ResolveRaw(typeid(T), id, true));
    }
}

template <class T>
T* Container::TryResolve(std::string_view id) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, Container>) {
        return this;
    } else {
        return static_cast<T*>(ResolveRaw(typeid(T), id, false));
    }
}

template <class T>
std::vector<T*> Container::ResolveAll() {
    std::vector<T*> all;
    for (void* p : ResolveAllRaw(typeid(T))) all.push_back(static_cast<T*>(p));
    return all;
}

template <class T>
Lazy<T> Container::ResolveLazy(std::string_view id) {
    return Lazy<T>([this, key = std::string(id)]() -> T& { return Resolve<T>(key); });
}

template <class T, class... Args>
std::unique_ptr<T> Container::Instantiate(Args&&... args) {
    CheckOpen("build an object");
    auto object = detail::Construct<T>(*this, typename Dependencies<T>::type{}, std::forward<Args>(args)...);
    Inject(*object);
    return object;
}

template <class T>
void Container::Inject(T& object) {
    if constexpr (FieldInjectable<T>) object.InjectFields(*this);
}

template <class T>
ScopeBinder Container::BindInstance(T& instance) {
    return Bind<T>().FromInstance(&instance);
}

}  // namespace platform::di

#include "platform/di/ConcreteBinder.h"
#include "platform/di/ContractBinder.h"
