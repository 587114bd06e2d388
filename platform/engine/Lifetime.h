#pragma once

#include <memory>
#include <utility>

#include "platform/engine/Object.h"

namespace platform::engine {

// A lifetime that ends once: callbacks handed to something longer-lived (a popup, the app-lifetime
// processor, the gallery, a delayed call) are wrapped by Guard and do nothing after End.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { End(); }

    void End() { *alive_ = false; }
    bool Alive() const { return *alive_; }
    AliveToken Token() const { return AliveToken(alive_); }

    template <class F>
    auto Guard(F fn) const {
        return [token = Token(), fn = std::move(fn)](auto&&... args) mutable {
            if (token) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::engine
