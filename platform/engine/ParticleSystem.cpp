/*
 * Simulates particles step by step and turns them into quads that face the current camera. Update
 * passes the frame's time to Advance, which moves and retires live particles before Emit adds new
 * ones; the renderer on the same object reads that list through Particles, SizeOf and ColorOf when
 * bounds or geometry are asked for. Random numbers come from one generator that Play reseeds, so
 * the number and order of Random01 calls shape the result. The material and its disc texture are
 * shared, and rebuilt on demand after a loop reset.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace platform::engine {
namespace {

constexpr int kDiscSide = 32;
// A burst on one long frame must not make thousands of particles.
constexpr int kMaxParticles = 2000;

// The holder is allocated once and not freed, so the pointer kept by the reset hook stays valid. A
// reset empties it and the next call builds a fresh material.
std::shared_ptr<Material> ParticleMaterial() {
    static std::shared_ptr<Material>* material = [] {
        auto* created = new std::shared_ptr<Material>();
        FrameLoop::Get().OnReset([created] { created->reset(); });
        return created;
    }();
    if (!*material) {
        *material = std::make_shared<Material>("Particles/Default");
        (*material)->SetBlendMode(BlendMode::Transparent);
        (*material)->SetCullMode(CullMode::Off);
        (*material)->SetZWrite(false);
        (*material)->SetMainTexture(ParticleSystemRenderer::DiscTexture());
    }
    return *material;
}

}  // namespace

// ---------------------------------------------------------------- simulation

void ParticleSystem::Awake() {
    if (!GetComponent<ParticleSystemRenderer>()) GameObject()->AddComponent<ParticleSystemRenderer>();
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    particles_.clear();
    emitting_ = true;
    time_ = 0.0f;
    toEmit_ = 0.0f;
    // Xorshift never leaves a zero state, so seed 0 is replaced and gives the same particles as
    // seed 1.
    state_ = seed == 0 ? 1u : seed;
}

void ParticleSystem::Stop() {
    emitting_ = false;
    particles_.clear();
    toEmit_ = 0.0f;
}

bool ParticleSystem::IsPlaying() const {
    return emitting_ || !particles_.empty();
}

float ParticleSystem::Random01() {
    // xorshift32: small, fast and the same everywhere.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The upper 24 bits fit a float exactly, so the result lies in [0, 1) and cannot round up to
    // 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit() {
    // At the cap the particle is dropped, not postponed, because Advance has already taken it off
    // toEmit_.
    if (static_cast<int>(particles_.size()) >= kMaxParticles) return;
    // A direction in the upper half sphere.
    const float angle = Random01() * 6.2831853f;
    const float up = 0.2f + 0.8f * Random01();
    // Completes a unit vector: an up of 0.6 gives a side of 0.8. The speed then varies from 60 to
    // 100 percent of startSpeed.
    const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
    Particle p;
    p.velocity = glm::vec3(std::cos(angle) * side, up, std::sin(angle) * side) *
                 (startSpeed * (0.6f + 0.4f * Random01()));
    // The floor keeps the lifetime above zero, as SizeOf and ColorOf divide by it.
    p.lifetime = std::max(1e-3f, startLifetime * (0.7f + 0.3f * Random01()));
    particles_.push_back(p);
}

void ParticleSystem::Advance(float dt) {
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before new ones are emitted, which frees room under the cap. New
    // particles are first moved by the next step, so they start exactly at the origin.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting_) return;
    time_ += dt;
    float emitFor = dt;
    if (!loop && time_ >= duration) {
        // Only the part of the step before the end emits. With a duration of 1, a step of 0.1 from
        // time 0.95 reaches 1.05 and emits for 0.05 seconds, two particles' worth at a rate of 40.
        emitFor = std::max(0.0f, dt - (time_ - duration));
        emitting_ = false;
    }
    // The fraction is carried to later steps, so low rates still emit: 40 a second at 60 steps a
    // second adds about 0.67 each time.
    toEmit_ += rateOverTime * emitFor;
    while (toEmit_ >= 1.0f) {
        toEmit_ -= 1.0f;
        Emit();
    }
}

void ParticleSystem::Update() {
    Advance(engine::Time::DeltaTime());
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    const float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    return startSize * (1.0f - 0.5f * t);
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    return Color::Lerp(startColor, endColor, std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f));
}

// ---------------------------------------------------------------- drawing

std::shared_ptr<Texture2D> ParticleSystemRenderer::DiscTexture() {
    static std::shared_ptr<Texture2D>* texture = [] {
        auto* created = new std::shared_ptr<Texture2D>();
        FrameLoop::Get().OnReset([created] { created->reset(); });
        return created;
    }();
    if (!*texture) {
        auto disc = std::make_shared<Texture2D>(kDiscSide, kDiscSide, TextureFormat::RGBA32, false);
        for (int y = 0; y < kDiscSide; ++y) {
            for (int x = 0; x < kDiscSide; ++x) {
                const float dx = (x + 0.5f) / kDiscSide * 2.0f - 1.0f;
                const float dy = (y + 0.5f) / kDiscSide * 2.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                // Opacity falls linearly to zero at the rim, and the factor of 1.6 below keeps it
                // full up to a radius of 0.375. At radius 0.75 it is 0.4, and the corners beyond
                // radius 1 are clear.
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                disc->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, std::min(1.0f, a * 1.6f)));
            }
        }
        disc->Apply();
        disc->SetName("ParticleDisc");
        *texture = std::move(disc);
    }
    return *texture;
}

ParticleSystemRenderer::ParticleSystemRenderer() {
    SetSharedMaterial(ParticleMaterial());
}

engine::Bounds ParticleSystemRenderer::Bounds() const {
    const auto* system = GetComponent<ParticleSystem>();
    if (!system || system->Particles().empty())
        return engine::Bounds(Transform()->Position(), glm::vec3(0.0f));
    // Grown from the first particle, not from the origin, which may lie far from the particles
    // still alive.
    engine::Bounds local(system->Particles().front().position, glm::vec3(0.0f));
    for (const auto& p : system->Particles()) {
        const float half = system->SizeOf(p) * 0.5f;
        local.Encapsulate(p.position - glm::vec3(half));
        local.Encapsulate(p.position + glm::vec3(half));
    }
    return local.Transformed(Transform()->LocalToWorldMatrix());
}

bool ParticleSystemRenderer::GetGeometry(Geometry& out, const engine::Material& /*material*/) {
    const auto* system = GetComponent<ParticleSystem>();
    const Camera* camera = Camera::Current();
    if (!system || !camera || system->Particles().empty()) return false;
    // The camera's right and up in this object's local space: quads there face the camera.
    const engine::Transform* own = Transform();
    glm::vec3 right = own->InverseTransformVector(camera->Transform()->Right());
    glm::vec3 up = own->InverseTransformVector(camera->Transform()->Up());
    // An axis collapsed to nothing cannot be normalised without dividing by zero.
    if (glm::length(right) < 1e-12f || glm::length(up) < 1e-12f) return false;
    // Keep particle sizes in local units whatever the object's scale.
    right = glm::normalize(right);
    up = glm::normalize(up);
    // Clearing keeps the capacity, so the buffers stop allocating once they have grown.
    positions_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    for (const auto& p : system->Particles()) {
        const float half = system->SizeOf(p) * 0.5f;
        const Color c = system->ColorOf(p);
        const int base = static_cast<int>(positions_.size());
        positions_.push_back(p.position + (-right - up) * half);
        positions_.push_back(p.position + (-right + up) * half);
        positions_.push_back(p.position + (right + up) * half);
        positions_.push_back(p.position + (right - up) * half);
        uvs_.insert(uvs_.end(), {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
        colors_.insert(colors_.end(), {c, c, c, c});
        // The corners run lower left, upper left, upper right, lower right; the two triangles
        // share the diagonal from the first to the third.
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    out.positions = positions_;
    out.uvs = uvs_;
    out.colors = colors_;
    out.indices = indices_;
    return true;
}

}  // namespace platform::engine
