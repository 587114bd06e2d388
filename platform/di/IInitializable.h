#pragma once

namespace platform::di {

// Implemented by objects a context initialises once it is built, in binding order.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

}  // namespace platform::di
