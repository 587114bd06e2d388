#include "platform/engine/ParticleSystem.h"

#include "platform/engine/Time.h"

namespace platform::engine {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0.0;
}

bool ParticleSystem::IsPlaying() const {
    return playing_;
}

void ParticleSystem::Start() {
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::DeltaTime();
    if (!loop && time_ >= duration) playing_ = false;
}

}  // namespace platform::engine
