/*
 * Keeps popup templates in one shared map that is created on first use and emptied by a frame loop
 * reset. Registering a name again replaces its template, and unregistering an unknown name does
 * nothing.
 */
#include "platform/ui/PopupRegistry.h"

#include <algorithm>
#include <map>

#include "platform/engine/FrameLoop.h"

namespace platform::ui {
namespace {

// The transparent comparison lets lookups take a string_view without building a string.
std::map<std::string, engine::Template, std::less<>>& Templates() {
    static auto* templates = [] {
        auto* created = new std::map<std::string, engine::Template, std::less<>>();
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *templates;
}

}  // namespace

void PopupRegistry::Register(std::string name, engine::Template::Builder builder) {
    // Copies the name, because the next line still needs it as the key.
    engine::Template made(name, std::move(builder));
    Templates().insert_or_assign(std::move(name), std::move(made));
}

void PopupRegistry::Unregister(std::string_view name) {
    if (auto it = Templates().find(name); it != Templates().end()) Templates().erase(it);
}

bool PopupRegistry::Has(std::string_view name) {
    return Templates().contains(name);
}

// The map's order makes the names come out sorted.
std::vector<std::string> PopupRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, made] : Templates()) names.push_back(name);
    return names;
}

engine::Template PopupRegistry::Find(std::string_view name) {
    auto it = Templates().find(name);
    return it == Templates().end() ? engine::Template() : it->second;
}

}  // namespace platform::ui
