/*
 * Links a bus to its parent's state and ends its forwarded subscriptions when it is destroyed.
 */
#include "platform/di/SignalBus.h"

#include "platform/di/Container.h"
#include "platform/engine/Log.h"

namespace platform::di {

SignalBus::SignalBus(SignalBus* parent) : state_(std::make_shared<State>()) {
    if (parent) state_->parent = parent->state_;
}

SignalBus::~SignalBus() {
    // Moved out first, so nothing that runs during a Dispose can change the vector being walked.
    auto forwarded = std::move(state_->forwarded);
    state_->forwarded.clear();
    for (auto& subscription : forwarded) subscription.Dispose();
}

void SignalBus::Install(Container& container) {
    container.Bind<SignalBus>().FromMethod([](Container& own) {
        SignalBus* parent = own.Parent() ? own.Parent()->TryResolve<SignalBus>() : nullptr;
        return std::make_unique<SignalBus>(parent);
    });
}

void SignalBus::State::Track(rx::Disposable subscription) {
    // Drops subscriptions that have already ended, so repeated subscribing and disposing does not
    // make the list grow forever.
    std::erase_if(forwarded, [](const rx::Disposable& d) { return d.IsDisposed(); });
    forwarded.push_back(std::move(subscription));
}

void SignalBus::Warn(const std::string& message) {
    engine::Log::Warning(message);
}

}  // namespace platform::di
