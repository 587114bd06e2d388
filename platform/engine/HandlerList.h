#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace platform::engine {

// Ids for handlers of engine events, unique across every list.
inline HookId NextHandlerId() {
    static HookId next = 1;
    return next++;
}

// Plain callbacks for one event, called in the order they were added. A handler removed while
// the event is delivered is not called any more; one added meanwhile waits for the next event.
// A handler that throws is logged and the others still run.
template <class... Args>
class HandlerList {
public:
    HookId Add(std::function<void(Args...)> handler) {
        auto entry = std::make_shared<Entry>(Entry{NextHandlerId(), std::move(handler)});
        entries_.push_back(entry);
        return entry->id;
    }

    bool Remove(HookId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id != id) continue;
            (*it)->removed = true;
            entries_.erase(it);
            return true;
        }
        return false;
    }

    void Invoke(const char* what, Args... args) {
        const auto snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->removed) continue;
            try {
                entry->fn(args...);
            } catch (...) {
                Log::Error(std::string(what) +
                           " handler failed: " + DescribeException(std::current_exception()));
            }
        }
    }

    void Clear() {
        for (auto& entry : entries_) entry->removed = true;
        entries_.clear();
    }

    bool Empty() const { return entries_.empty(); }

private:
    struct Entry {
        HookId id;
        std::function<void(Args...)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform::engine
