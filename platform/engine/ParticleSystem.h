#pragma once

#include "platform/engine/Behaviour.h"

namespace platform::engine {

// An effect that emits for `duration` seconds of scaled time (endlessly with `loop`). This one
// draws nothing: it only keeps the emission time, which is what the scenes wait on.
class ParticleSystem : public Behaviour {
  public:
    float duration = 1.0f;  // seconds of emission
    bool loop = false;
    bool playOnAwake = false;
    void Play();             // (re)starts from time 0
    void Stop();             // stops emitting and clears live particles
    bool IsPlaying() const;  // true while emitting or while particles live

  protected:
    void Start() override;
    void Update() override;

  private:
    bool playing_ = false;
    double time_ = 0.0;
};

}  // namespace platform::engine
