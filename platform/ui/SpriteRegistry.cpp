/*
 * Maps names to shared sprites in one state that a frame loop reset empties, loader included. Find
 * answers from the map first, so a registered sprite wins over the loader, and Unregister on an
 * absent name does nothing.
 */
#include "platform/ui/SpriteRegistry.h"

#include <map>

#include "platform/engine/FrameLoop.h"

namespace platform::ui {
namespace {

struct State {
    std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> sprites;
    SpriteRegistry::Loader loader;
};

State& S() {
    static auto* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

}  // namespace

void SpriteRegistry::Register(std::string name, std::shared_ptr<engine::Sprite> sprite) {
    S().sprites.insert_or_assign(std::move(name), std::move(sprite));
}

void SpriteRegistry::Unregister(std::string_view name) {
    if (auto it = S().sprites.find(name); it != S().sprites.end()) S().sprites.erase(it);
}

void SpriteRegistry::SetLoader(Loader loader) {
    S().loader = std::move(loader);
}

std::shared_ptr<engine::Sprite> SpriteRegistry::Find(std::string_view name) {
    State& s = S();
    if (auto it = s.sprites.find(name); it != s.sprites.end()) return it->second;
    if (!s.loader) return nullptr;
    std::shared_ptr<engine::Sprite> loaded = s.loader(name);
    // A null result is not stored, so the loader is asked again the next time this name is looked
    // up.
    if (loaded) s.sprites.emplace(std::string(name), loaded);
    return loaded;
}

}  // namespace platform::ui
