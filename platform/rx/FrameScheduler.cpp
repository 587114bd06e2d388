#include "platform/rx/FrameScheduler.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/engine/Time.h"

namespace platform::rx {
namespace {

using engine::FrameLoop;
using engine::Phase;

constexpr std::array<Phase, 4> kPhases{Phase::Update, Phase::LateUpdate, Phase::Timers,
                                       Phase::DeferredDestroy};

struct Entry {
    FrameScheduler::WorkId id;
    std::shared_ptr<std::function<void()>> work;
    bool removed = false;
};

struct PhaseList {
    std::vector<Entry> entries;
    engine::HookId hook = 0;
    bool running = false;
};

struct State {
    std::array<PhaseList, kPhases.size()> lists;
    FrameScheduler::WorkId nextId = 1;
    bool resetRegistered = false;
};

State& S() {
    static State state;
    return state;
}

std::size_t IndexOf(Phase phase) {
    auto it = std::find(kPhases.begin(), kPhases.end(), phase);
    return static_cast<std::size_t>(it - kPhases.begin());
}

// Removed work is destroyed only once the list is consistent again: its destructor may remove
// other work (a disposed chain releasing its upstream).
void Prune(PhaseList& list) {
    std::vector<Entry> dropped;
    auto keep = std::stable_partition(list.entries.begin(), list.entries.end(),
                                      [](const Entry& e) { return !e.removed; });
    std::move(keep, list.entries.end(), std::back_inserter(dropped));
    list.entries.erase(keep, list.entries.end());
}

void RunList(std::size_t index) {
    PhaseList& list = S().lists[index];
    list.running = true;
    const FrameScheduler::WorkId limit = S().nextId;
    // The list may grow while work runs, so walk by index and hold the work being run.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i].removed || list.entries[i].id >= limit) continue;
        auto work = list.entries[i].work;
        engine::RunLogged(*work, "Stream frame work");
    }
    list.running = false;
    Prune(list);
}

// A reset drops every hook of the loop; drop our work with it. The lists are emptied before the
// work is destroyed, so destructors that remove work find nothing and touch nothing.
void OnLoopReset() {
    std::array<std::vector<Entry>, kPhases.size()> dropped;
    for (std::size_t i = 0; i < kPhases.size(); ++i) {
        dropped[i] = std::move(S().lists[i].entries);
        S().lists[i] = PhaseList{};
    }
}

}  // namespace

FrameScheduler::WorkId FrameScheduler::Add(Phase phase, std::function<void()> work) {
    State& s = S();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        FrameLoop::Get().OnReset(OnLoopReset);
    }
    const std::size_t index = IndexOf(phase);
    if (index >= kPhases.size()) return 0;
    PhaseList& list = s.lists[index];
    if (list.hook == 0) {
        const int order = phase == Phase::DeferredDestroy ? 1000 : 0;
        list.hook = FrameLoop::Get().Add(
            phase, [index] { RunList(index); }, order);
    }
    const WorkId id = s.nextId++;
    list.entries.push_back(Entry{id, std::make_shared<std::function<void()>>(std::move(work))});
    return id;
}

void FrameScheduler::Remove(WorkId id) noexcept {
    if (id == 0) return;
    for (auto& list : S().lists) {
        for (auto& entry : list.entries) {
            if (entry.id != id) continue;
            entry.removed = true;
            if (!list.running) Prune(list);
            return;
        }
    }
}

double FrameScheduler::Now(bool ignoreTimeScale) {
    return ignoreTimeScale ? engine::Time::Unscaled() : engine::Time::Scaled();
}

}  // namespace platform::rx
