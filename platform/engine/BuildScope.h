#pragma once

namespace platform::engine {

// While a scope lives, components that are added wait to be woken (Awake, OnEnable) until the
// outermost scope ends, so that a builder can finish a whole tree and set every field first,
// as a scene made in an editor would arrive. Scene loads and Instantiate open one themselves.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace platform::engine
