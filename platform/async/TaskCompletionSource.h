#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/async/OperationCanceledException.h"
#include "platform/async/Task.h"
#include "platform/async/detail/Scheduler.h"
#include "platform/engine/FrameLoop.h"

namespace platform::async {

// The producer side of a Task, for bridging callbacks (requests, popups, file loads) into tasks.
// Copies share one task. The first outcome set wins; the Set forms throw std::logic_error when
// the task has already ended, the TrySet forms answer false. Called on the main thread the
// waiters resume inline; called from another thread the outcome is delivered on the main loop at
// the start of the next frame (the Try forms still answer at once). When the last copy goes
// without an outcome the task is abandoned: it never completes and its waiters are destroyed.
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : producer_(std::make_shared<Producer>()) {}

    async::Task<T> Task() const { return async::Task<T>(producer_->state); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(std::type_identity_t<U> value) const {
        if constexpr (std::is_copy_constructible_v<T>) {
            return Settle([value = std::move(value)](detail::TaskState<T>& s) { s.StoreValue(value); });
        } else {
            auto boxed = std::make_shared<T>(std::move(value));
            return Settle([boxed](detail::TaskState<T>& s) { s.StoreValue(std::move(*boxed)); });
        }
    }
    bool TrySetResult() const requires std::is_void_v<T> {
        return Settle([](detail::TaskState<T>& s) { s.StoreValue(); });
    }
    bool TrySetException(std::exception_ptr error) const {
        return Settle([error = std::move(error)](detail::TaskState<T>& s) { s.StoreError(error); });
    }
    bool TrySetCanceled() const {
        return TrySetException(std::make_exception_ptr(OperationCanceledException()));
    }

    template <class U = T>
    requires(!std::is_void_v<U>) void SetResult(std::type_identity_t<U> value) const {
        Check(TrySetResult(std::move(value)));
    }
    void SetResult() const requires std::is_void_v<T> { Check(TrySetResult()); }
    void SetException(std::exception_ptr error) const { Check(TrySetException(std::move(error))); }
    void SetCanceled() const { Check(TrySetCanceled()); }

private:
    struct Producer {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        std::uint64_t epoch = detail::Scheduler::Get().Epoch();

        Producer() = default;
        Producer(const Producer&) = delete;
        Producer& operator=(const Producer&) = delete;
        ~Producer() {
            if (state->IsClaimed()) return;
            auto& loop = engine::FrameLoop::Get();
            if (loop.IsMainThread()) {
                state->Abandon();
            } else {
                loop.Post([s = state, e = epoch] {
                    if (e == detail::Scheduler::Get().Epoch()) s->Abandon();
                });
            }
        }
    };

    template <class Store>
    bool Settle(Store store) const {
        auto state = producer_->state;
        if (!state->TryClaim()) return false;
        auto& loop = engine::FrameLoop::Get();
        if (loop.IsMainThread()) {
            store(*state);
            state->Finish();
        } else {
            loop.Post([state, e = producer_->epoch, store = std::move(store)]() mutable {
                if (e != detail::Scheduler::Get().Epoch()) return;  // the loop was reset meanwhile
                store(*state);
                state->Finish();
            });
        }
        return true;
    }

    static void Check(bool set) {
        if (!set) throw std::logic_error("the task has already completed");
    }

    std::shared_ptr<Producer> producer_;
};

}  // namespace platform::async
