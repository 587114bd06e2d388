/*
 * Wraps a plain function as an Installer, so a context can keep it and run it like any other.
 */
#include "platform/di/Installer.h"

#include <utility>

namespace platform::di {
namespace {

class FunctionInstaller final : public Installer {
public:
    explicit FunctionInstaller(std::function<void(Container&)> install) : install_(std::move(install)) {}
    void InstallBindings(Container& container) override {
        // Calling an empty std::function throws std::bad_function_call, so an empty one simply
        // binds nothing.
        if (install_) install_(container);
    }

private:
    std::function<void(Container&)> install_;
};

}  // namespace

std::unique_ptr<Installer> Installer::FromFunction(std::function<void(Container&)> install) {
    return std::make_unique<FunctionInstaller>(std::move(install));
}

}  // namespace platform::di
