#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/di/DiError.h"
#include "platform/di/TypeName.h"

namespace platform::di {

// A dependency resolved on first use rather than when its holder is built, which breaks
// construction loops (A needs B at once, B needs A only later). Copies share one resolution.
template <class T>
class Lazy {
public:
    Lazy() = default;
    explicit Lazy(std::function<T&()> resolve) : state_(std::make_shared<State>(State{std::move(resolve)})) {}

    T& Get() const {
        if (!state_) throw DiError("Lazy<" + TypeName<T>() + "> has nothing to resolve");
        if (!state_->value) state_->value = &state_->resolve();
        return *state_->value;
    }
    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }

    bool IsResolved() const { return state_ && state_->value; }

private:
    struct State {
        std::function<T&()> resolve;
        T* value = nullptr;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform::di
