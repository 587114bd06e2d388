#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform::rx {

class CompositeDisposable;

// A handle to something that can be released once (a subscription, a timer, a hook).
// Copies share the same state; dropping a handle does not dispose it (a subscription
// lives until it is disposed or its stream ends), use ScopedDisposable for that.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> onDispose);

    void Dispose() const;
    bool IsDisposed() const;
    explicit operator bool() const { return static_cast<bool>(state_); }

    // Adds this to `composite` and returns it, so a subscription reads `...Subscribe(...).AddTo(d)`.
    Disposable AddTo(CompositeDisposable& composite) const;

private:
    struct State {
        std::function<void()> onDispose;
        bool disposed = false;
    };
    std::shared_ptr<State> state_;
};

// Disposes its handle when it goes out of scope.
class ScopedDisposable {
public:
    ScopedDisposable() = default;
    ScopedDisposable(Disposable d) : d_(std::move(d)) {}  // NOLINT: implicit on purpose
    ScopedDisposable(ScopedDisposable&&) noexcept = default;
    ScopedDisposable& operator=(ScopedDisposable&& other) noexcept;
    ScopedDisposable(const ScopedDisposable&) = delete;
    ScopedDisposable& operator=(const ScopedDisposable&) = delete;
    ~ScopedDisposable() { d_.Dispose(); }

    void Dispose() { d_.Dispose(); }
    const Disposable& Get() const { return d_; }

private:
    Disposable d_;
};

// A collection of handles released together. Clear() releases them and stays usable;
// Dispose() releases them and releases at once anything added afterwards.
// Safe to clear or dispose from inside a handler of one of its own subscriptions.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable();

    void Add(Disposable d);
    void Clear();
    void Dispose();
    bool IsDisposed() const { return disposed_; }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<Disposable> items_;
    bool disposed_ = false;
};

}  // namespace platform::rx
