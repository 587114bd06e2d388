#pragma once

namespace platform::di {

// Implemented by objects a context disposes when it is torn down, in binding order,
// before any object it owns is freed.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace platform::di
