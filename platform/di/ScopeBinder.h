#pragma once

#include <string>

#include "platform/di/Binding.h"

namespace platform::di {

// The last step of a binding statement, once its source is chosen.
class ScopeBinder {
public:
    explicit ScopeBinder(detail::Binding& binding) : binding_(&binding) {}

    // Every source gives one object per binding; this only reads as the statement intends.
    ScopeBinder& AsSingle() { return *this; }
    // Create the object when the container is built, not on first use.
    ScopeBinder& NonLazy();
    ScopeBinder& WithId(std::string id);

private:
    detail::Binding* binding_;
};

}  // namespace platform::di
