/*
 * Holds the started flag and two handler lists in one shared state object. Initialize sets the
 * flag before it runs the started handlers, so a handler that asks IsStarted gets true, and one
 * that registers another callback has it run at once. Pause changes arrive through the application
 * listener that Initialize adds, so none are passed on before it.
 */
#include "platform/ar/ArRuntime.h"

#include "platform/engine/Application.h"
#include "platform/engine/HandlerList.h"

namespace platform::ar {
namespace {

struct State {
    bool started = false;
    engine::HandlerList<> startedCallbacks;
    engine::HandlerList<bool> pauseCallbacks;
    engine::HookId pauseListener = 0;

    void Clear() {
        // The application drops its own listeners on a reset, so ours is gone already.
        started = false;
        pauseListener = 0;
        startedCallbacks.Clear();
        pauseCallbacks.Clear();
    }
};

State& S() {
    // Made on first use and not freed, so the reset hook is added once and its captured pointer
    // stays valid.
    static State* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { created->Clear(); });
        return created;
    }();
    return *state;
}

}  // namespace

void ArRuntime::Initialize() {
    State& s = S();
    if (s.started) return;
    s.started = true;
    s.pauseListener = engine::Application::AddPauseListener(
        [](bool paused) { S().pauseCallbacks.Invoke("AR pause", paused); });
    s.startedCallbacks.Invoke("AR started");
}

bool ArRuntime::IsStarted() {
    return S().started;
}

engine::HookId ArRuntime::RegisterArStartedCallback(std::function<void()> callback) {
    State& s = S();
    // Runs before the move below empties the callback.
    if (s.started) {
        engine::RunLogged(callback, "AR started handler");
    }
    return s.startedCallbacks.Add(std::move(callback));
}

engine::HookId ArRuntime::RegisterOnPauseCallback(std::function<void(bool)> callback) {
    return S().pauseCallbacks.Add(std::move(callback));
}

void ArRuntime::Unregister(engine::HookId id) {
    State& s = S();
    if (!s.startedCallbacks.Remove(id)) s.pauseCallbacks.Remove(id);
}

}  // namespace platform::ar
