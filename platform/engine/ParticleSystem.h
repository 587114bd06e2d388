#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Renderer.h"

namespace platform::engine {

class Texture2D;

// Emits soft round particles from its object's origin for `duration` seconds of scaled time (or
// for ever with `loop`); they fly outwards, fade and shrink. Particles live in the object's local
// space and are drawn by the ParticleSystemRenderer it adds to its object, as billboards facing the
// camera that draws them, so they appear in every render (screenshots too). Deterministic: the same
// seed and steps give the same particles.
class ParticleSystem : public Behaviour {
  public:
    float duration = 1.0f;  // seconds of emission
    bool loop = false;
    bool playOnAwake = false;
    void Play();             // (re)starts from time 0
    void Stop();             // stops emitting and clears live particles
    bool IsPlaying() const;  // true while emitting or while particles live

    // Emission and look.
    float rateOverTime = 40.0f;  // particles a second
    float startLifetime = 0.8f;  // seconds
    float startSpeed = 1.5f;     // local units a second
    float startSize = 0.12f;     // local units across
    float gravity = 0.0f;        // local units a second squared, along -Y
    Color startColor{1.0f, 0.9f, 0.3f, 1.0f};
    Color endColor{1.0f, 0.4f, 0.8f, 0.0f};
    std::uint32_t seed = 1;

    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
    };
    const std::vector<Particle>& Particles() const { return particles_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    bool IsEmitting() const { return emitting_; }
    // Seconds since the last Play.
    float Time() const { return time_; }
    // Size and colour of a particle at its age.
    float SizeOf(const Particle& particle) const;
    Color ColorOf(const Particle& particle) const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    float Random01();
    void Emit();
    void Advance(float dt);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float time_ = 0.0f;
    float toEmit_ = 0.0f;
    std::uint32_t state_ = 1;
};

// Draws the particles of the ParticleSystem on its object as camera-facing quads with a soft disc
// texture, blended over what is behind them.
class ParticleSystemRenderer : public Renderer {
  public:
    ParticleSystemRenderer();

    engine::Bounds Bounds() const override;
    bool GetGeometry(Geometry& out, const engine::Material& material) override;

    // The shared soft disc (one per run of the loop).
    static std::shared_ptr<Texture2D> DiscTexture();

  private:
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec2> uvs_;
    std::vector<engine::Color> colors_;
    std::vector<int> indices_;
};

}  // namespace platform::engine
