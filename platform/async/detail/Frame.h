#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace platform::async::detail {

class PromiseBase;
struct RoutineContext;

// How others reach a coroutine frame. `handle` is cleared before the frame goes, so a
// reference held anywhere reads as gone instead of dangling.
struct FrameRef {
    std::coroutine_handle<> handle;
    PromiseBase* promise = nullptr;
};

// Destroys the frame behind `ref` if it still exists. The reference reads as gone before the
// frame's locals are destroyed, so nothing reached from those destructors can destroy it twice.
void DestroyFrame(FrameRef& ref) noexcept;

// Base of every promise of this module. Frames register themselves so that a loop reset can
// destroy every one that is still suspended. Main thread only.
class PromiseBase {
public:
    PromiseBase();
    virtual ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    const std::shared_ptr<FrameRef>& Ref() const { return ref_; }

    // A routine refuses to go on once stopped or once its host is gone; it is destroyed instead.
    virtual bool MayResume() const { return true; }
    // The routine this frame belongs to, if any.
    virtual std::shared_ptr<RoutineContext> Context() const { return {}; }

protected:
    void Bind(std::coroutine_handle<> handle) { ref_->handle = handle; }

private:
    friend void DestroyAllFrames() noexcept;
    friend std::size_t LiveFrameCount() noexcept;

    std::shared_ptr<FrameRef> ref_;
    PromiseBase* prev_ = nullptr;
    PromiseBase* next_ = nullptr;
};

// Destroys every live frame of this module (loop reset).
void DestroyAllFrames() noexcept;
std::size_t LiveFrameCount() noexcept;

// The one right to resume a suspended frame, or a plain callback. A frame continuation that is
// dropped unused destroys its frame: nothing else could ever resume it.
class Continuation {
public:
    Continuation() = default;
    explicit Continuation(std::shared_ptr<FrameRef> frame) : frame_(std::move(frame)) {}
    explicit Continuation(std::function<void()> callback) : callback_(std::move(callback)) {}
    Continuation(Continuation&& other) noexcept
        : frame_(std::move(other.frame_)), callback_(std::exchange(other.callback_, nullptr)) {}
    Continuation& operator=(Continuation&& other) noexcept;
    Continuation(const Continuation&) = delete;
    Continuation& operator=(const Continuation&) = delete;
    ~Continuation();

    bool IsFrame() const { return static_cast<bool>(frame_); }
    bool FrameAlive() const { return frame_ && frame_->handle; }
    bool MayResume() const;
    explicit operator bool() const { return frame_ || callback_; }

    // Runs the callback or resumes the frame (a routine that may not go on is destroyed instead).
    // Leaves this continuation empty.
    void Resume();

private:
    void Drop() noexcept;

    std::shared_ptr<FrameRef> frame_;
    std::function<void()> callback_;
};

}  // namespace platform::async::detail
