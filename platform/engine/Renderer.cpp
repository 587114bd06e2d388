/*
 * Keeps the list of enabled renderers that drawing walks, and gives each renderer a shared or
 * private material. OnEnable adds to the list, while OnDisable and the destructor take out, so the
 * raw pointers in it do not outlive their objects.
 */
#include "platform/engine/Renderer.h"

#include <algorithm>

#include "platform/engine/FrameLoop.h"

namespace platform::engine {
namespace {

// Enabled renderers; each one leaves on disable or destruction, and a loop reset empties the list.
std::vector<Renderer*>& Registry() {
    static auto* renderers = [] {
        // Never deleted, so a renderer destroyed during program exit can still remove itself.
        auto* created = new std::vector<Renderer*>();
        FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *renderers;
}

void Forget(Renderer* renderer) {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), renderer), all.end());
}

}  // namespace

Renderer::~Renderer() {
    Forget(this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
    material_ = std::move(material);
    ownMaterial_ = false;
}

std::shared_ptr<engine::Material> Renderer::Material() {
    // Copies the shared material once; later calls return that same copy, so edits stay with this
    // renderer.
    if (material_ && !ownMaterial_) {
        material_ = std::make_shared<engine::Material>(*material_);
        ownMaterial_ = true;
    }
    return material_;
}

void Renderer::SetMaterial(std::shared_ptr<engine::Material> material) {
    material_ = std::move(material);
    // With null there is nothing to own, and Material() then returns null.
    ownMaterial_ = material_ != nullptr;
}

std::vector<Renderer*> Renderer::ActiveRenderers() {
    std::vector<Renderer*> live;
    for (Renderer* renderer : Registry()) {
        // An enabled renderer can sit on an inactive object, so being listed is not enough.
        if (renderer->IsActiveAndEnabled()) live.push_back(renderer);
    }
    return live;
}

void Renderer::OnEnable() {
    auto& all = Registry();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Renderer::OnDisable() {
    Forget(this);
}

}  // namespace platform::engine
