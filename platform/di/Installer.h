#pragma once

#include <functional>
#include <memory>

namespace platform::di {

class Container;

// Adds a context's bindings. A context keeps its installers as long as it lives, so an
// installer may bind its own fields (settings records, scene references) as instances.
class Installer {
public:
    virtual ~Installer() = default;
    virtual void InstallBindings(Container& container) = 0;

    // An installer that runs `install`: for bindings the scene data makes itself, and for tests.
    static std::unique_ptr<Installer> FromFunction(std::function<void(Container&)> install);
};

}  // namespace platform::di
