/*
 * Keeps a short list of named texts, fills them into the markers of a translated text and
 * announces changes. SetParameterValue stores the value first and then invokes the shared handler
 * list that OnChanged subscribes to, so a handler that calls Apply already sees the new value.
 */
#include "platform/l10n/ParameterSet.h"

namespace platform::l10n {

ParameterSet::ParameterSet() : changed_(std::make_shared<Handlers>()) {}

ParameterSet::~ParameterSet() {
    changed_->Clear();
}

void ParameterSet::SetParameterValue(std::string name, std::string value, bool localize) {
    bool found = false;
    for (auto& [key, current] : values_) {
        if (key == name) {
            current = std::move(value);
            found = true;
            break;
        }
    }
    if (!found) values_.emplace_back(name, std::move(value));
    if (localize) {
        auto handlers = changed_;  // a handler may destroy this component
        // No member may be touched once the handlers have run.
        handlers->Invoke("Localisation parameter", name);
    }
}

const std::string* ParameterSet::GetParameterValue(std::string_view name) const {
    for (const auto& [key, value] : values_) {
        if (key == name) return &value;
    }
    return nullptr;
}

// With Name set to Ann, "Hi {[Name]}!" gives open 3 and close 9, adds "Hi " and "Ann", and goes on
// at 11 with the "!". An opener without a closer ends the loop and is copied with the tail.
std::string ParameterSet::Apply(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{[", at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find("]}", open + 2);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        if (const std::string* value = GetParameterValue(name)) {
            out += *value;  // values are not scanned again
        } else {
            out.append(text.substr(open, close + 2 - open));
        }
        at = close + 2;
    }
    out.append(text.substr(at));
    return out;
}

// Holds the list weakly: subscribing after the component is gone yields an empty Disposable, and a
// late disposal does nothing.
rx::Observable<std::string> ParameterSet::OnChanged() const {
    std::weak_ptr<Handlers> weak = changed_;
    return rx::Observable<std::string>::Create([weak](rx::Observer<std::string> observer) {
        auto handlers = weak.lock();
        if (!handlers) return rx::Disposable();
        const engine::HookId id = handlers->Add([observer](const std::string& name) { observer.Next(name); });
        return rx::Disposable([weak, id] {
            if (auto list = weak.lock()) list->Remove(id);
        });
    });
}

}  // namespace platform::l10n
