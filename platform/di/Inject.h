#pragma once

namespace platform::di {

class Container;

// The constructor dependencies of a class, in parameter order:
//   class UserModel { public: using Inject = di::Ctor<ProjectModel&, LockModel&>; ... };
// Each entry is resolved by type:
//   T& / const T&   the bound T (an error if there is none),
//   T* / const T*   the bound T or nullptr,
//   Lazy<T>         resolved on first use,
//   Container&      the container that builds the object,
//   T               a copy of the bound T.
// A class made by a Factory takes its runtime arguments first, then these.
template <class... Dependencies>
struct Ctor {};

// Where the container reads a class's constructor dependencies: its nested `Inject`,
// else none (default construction). Specialise it for a class that cannot carry the alias.
template <class T>
struct Dependencies {
    using type = Ctor<>;
};

template <class T>
requires requires {
    typename T::Inject;
}
struct Dependencies<T> {
    using type = typename T::Inject;
};

// Field injection: a class with `void InjectFields(di::Container&)` has it called right after
// construction (and instances bound with FromInstance when their container is built).
template <class T>
concept FieldInjectable = requires(T& object, Container& container) {
    object.InjectFields(container);
};

}  // namespace platform::di
