#pragma once

#include <memory>
#include <utility>

#include "platform/di/Container.h"

namespace platform::di {

// Makes new objects of T from runtime arguments plus T's declared dependencies:
// T(args..., dependencies...), then field injection. The caller owns what it makes.
// Bind it (or a nested subclass) as a single: `c.Bind<ColorableObject::Factory>().AsSingle();`
template <class T, class... Args>
class Factory {
public:
    using Inject = Ctor<Container&>;

    explicit Factory(Container& container) : container_(&container) {}

    std::unique_ptr<T> Create(Args... args) const {
        return container_->Instantiate<T>(std::forward<Args>(args)...);
    }

private:
    Container* container_;
};

}  // namespace platform::di
