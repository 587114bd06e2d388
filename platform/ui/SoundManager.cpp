/*
 * Keeps named sounds, the controllers of those playing and a log of recent plays in one shared
 * state. Play looks the sound up, hands out a shared controller and, for a sound with a length
 * that does not loop, schedules a delayed stop. Stopping only clears the controller's flag; its
 * entry leaves the playing list later, when Play or Playing next prunes it.
 */
#include "platform/ui/SoundManager.h"

#include <algorithm>
#include <map>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tweens.h"

namespace platform::ui {
namespace {

struct Sound {
    float length = 0.0f;
    bool loop = false;
    std::shared_ptr<engine::Object> clip;
};

// Plays remembered by History: the latest ones, so a long run does not grow with every play.
constexpr std::size_t kHistoryLimit = 256;

struct State {
    std::map<std::string, std::map<std::string, Sound, std::less<>>, std::less<>> databases;
    std::vector<std::shared_ptr<SoundController>> playing;
    std::vector<std::string> history;
};

// Created on first use and never deleted, so the pointer held by the reset callback stays valid; a
// reset assigns an empty State at the same address.
State& S() {
    static auto* state = [] {
        auto* created = new State();
        engine::FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

// The result points into the map, so it must not be kept across a reset. The transparent
// comparators allow lookup by string_view without building a string.
const Sound* FindSound(std::string_view database, std::string_view soundName) {
    auto db = S().databases.find(database);
    if (db == S().databases.end()) return nullptr;
    auto sound = db->second.find(soundName);
    return sound == db->second.end() ? nullptr : &sound->second;
}

}  // namespace

// Adding a name again replaces the old entry; controllers already handed out keep the clip and
// loop flag they were given.
void SoundManager::AddSound(std::string database, std::string soundName, float lengthSeconds, bool loop) {
    S().databases[std::move(database)].insert_or_assign(std::move(soundName), Sound{lengthSeconds, loop});
}

void SoundManager::AddSound(std::string database, std::string soundName, std::shared_ptr<engine::Object> clip,
                            float lengthSeconds, bool loop) {
    S().databases[std::move(database)].insert_or_assign(std::move(soundName),
                                                        Sound{lengthSeconds, loop, std::move(clip)});
}

bool SoundManager::HasSound(std::string_view database, std::string_view soundName) {
    return FindSound(database, soundName) != nullptr;
}

std::shared_ptr<SoundController> SoundManager::Play(std::string_view database, std::string_view soundName) {
    State& s = S();
    // The oldest entry goes before the new one is added, which keeps the log at 256. Unknown
    // sounds are logged too, since this comes before the lookup.
    if (s.history.size() >= kHistoryLimit) s.history.erase(s.history.begin());
    s.history.push_back(std::string(database) + "/" + std::string(soundName));
    const Sound* sound = FindSound(database, soundName);
    auto controller = std::make_shared<SoundController>(std::string(database), std::string(soundName), sound,
                                                        sound ? sound->clip : nullptr, sound && sound->loop);
    if (!sound) {
        engine::Log::Warning("SoundManager: no sound '" + std::string(soundName) + "' in the database '" +
                             std::string(database) + "'");
        return controller;
    }
    // Without a mixer asking for Playing() every frame, ended sounds are let go here.
    std::erase_if(s.playing, [](const std::shared_ptr<SoundController>& c) { return !c->IsPlaying(); });
    s.playing.push_back(controller);
    if (sound->length > 0.0f && !sound->loop) {
        // The delayed call holds a weak pointer, so it does not prolong the controller's life and
        // does nothing if the controller is gone.
        std::weak_ptr<SoundController> weak = controller;
        tween::Tweens::DelayedCall(
            sound->length,
            [weak] {
                if (auto c = weak.lock()) c->Stop();
            },
            tween::UpdateType::Unscaled);
    }
    return controller;
}

void SoundManager::StopAllSounds() {
    for (const auto& controller : Playing()) controller->Stop();
}

std::vector<std::shared_ptr<SoundController>> SoundManager::Playing() {
    std::vector<std::shared_ptr<SoundController>> live;
    auto& playing = S().playing;
    std::erase_if(playing, [](const std::shared_ptr<SoundController>& c) { return !c->IsPlaying(); });
    live = playing;
    return live;
}

const std::vector<std::string>& SoundManager::History() {
    return S().history;
}

}  // namespace platform::ui
