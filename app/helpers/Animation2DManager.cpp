/*
 * Collects handles to the Animation2D components of its own object at start and passes play, pause
 * and resume on to those whose animationName matches. Components may share a name: a command
 * reaches each match, while isPlaying answers for the first one that still resolves.
 */
#include "app/helpers/Animation2DManager.h"

void Animation2DManager::Start() {
    animations.clear();
    for (Animation2D* animation : GetComponents<Animation2D>()) animations.emplace_back(animation);
}

void Animation2DManager::Play(const std::string& animationName, bool reverse, bool loop, bool restart) {
    // A handle that yields null is skipped, so a component that has gone does not stop the others.
    for (const auto& handle : animations) {
        if (Animation2D* a = handle.Get(); a && a->animationName == animationName)
            a->Play(reverse, loop, restart);
    }
}

void Animation2DManager::Pause(const std::string& animationName) {
    for (const auto& handle : animations) {
        if (Animation2D* a = handle.Get(); a && a->animationName == animationName) a->Pause();
    }
}

void Animation2DManager::Resume(const std::string& animationName) {
    for (const auto& handle : animations) {
        if (Animation2D* a = handle.Get(); a && a->animationName == animationName) a->Resume();
    }
}

bool Animation2DManager::isPlaying(const std::string& animationName) const {
    for (const auto& handle : animations) {
        if (Animation2D* a = handle.Get(); a && a->animationName == animationName) return a->isPlaying;
    }
    return false;
}
