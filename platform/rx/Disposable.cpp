/*
 * Runs a release callback at most once across all copies of a handle, and releases groups of
 * handles together. State is updated before any callback runs, so callbacks may dispose, add or
 * clear again.
 */
#include "platform/rx/Disposable.h"

namespace platform::rx {

Disposable::Disposable(std::function<void()> onDispose)
    : state_(std::make_shared<State>(State{std::move(onDispose), false})) {}

void Disposable::Dispose() const {
    if (!state_ || state_->disposed) return;
    state_->disposed = true;
    // Move out first: the callback may drop the last other reference to this state.
    auto fn = std::move(state_->onDispose);
    state_->onDispose = nullptr;
    if (fn) fn();
}

// A handle without state has nothing to release and counts as disposed.
bool Disposable::IsDisposed() const { return !state_ || state_->disposed; }

Disposable Disposable::AddTo(CompositeDisposable& composite) const {
    composite.Add(*this);
    return *this;
}

ScopedDisposable& ScopedDisposable::operator=(ScopedDisposable&& other) noexcept {
    if (this != &other) {
        d_.Dispose();
        d_ = std::move(other.d_);
        other.d_ = Disposable();
    }
    return *this;
}

CompositeDisposable::~CompositeDisposable() { Dispose(); }

void CompositeDisposable::Add(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    items_.push_back(std::move(d));
}

void CompositeDisposable::Clear() {
    // Emptied first, so a callback that adds or clears cannot disturb the loop below.
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d.Dispose();
}

void CompositeDisposable::Dispose() {
    // Set before clearing, so a handle added by a callback is released at once.
    disposed_ = true;
    Clear();
}

}  // namespace platform::rx
