/*
 * Writes each option straight into the binding it points to and returns itself for chaining.
 */
#include "platform/di/ScopeBinder.h"

#include <utility>

namespace platform::di {

ScopeBinder& ScopeBinder::NonLazy() {
    binding_->nonLazy = true;
    return *this;
}

ScopeBinder& ScopeBinder::WithId(std::string id) {
    binding_->id = std::move(id);
    return *this;
}

}  // namespace platform::di
