/*
 * Runs the GUI pass and holds its state. Enabled behaviours sign up with the one GuiPass, whose
 * LateUpdate hook calls BeginPass, then OnGui of the behaviours, then EndPass. Button and Label
 * append to the list being drawn, and EndPass copies it to the finished list that LastPass and
 * Find read, so a lookup during a pass still sees the previous one.
 */
#include "platform/ui/Gui.h"

#include <algorithm>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/ui/GuiBehaviour.h"

namespace platform::ui {

// Runs OnGui of the enabled GUI behaviours once a frame.
class GuiPass {
  public:
    static GuiPass& Get() {
        static auto* pass = [] {
            auto* created = new GuiPass();
            engine::FrameLoop::Get().OnReset([created] { created->Reset(); });
            return created;
        }();
        pass->EnsureHook();
        return *pass;
    }

    void Add(GuiBehaviour* behaviour) { behaviours_.emplace_back(behaviour); }
    void Remove(GuiBehaviour* behaviour) {
        std::erase_if(behaviours_, [&](const auto& h) { return !h || h.Get() == behaviour; });
    }

    std::vector<Gui::Control> drawing;
    std::vector<Gui::Control> last;
    glm::vec2 pressPosition{0.0f};
    bool pressed = false;

  private:
    void EnsureHook() {
        engine::FrameLoop& loop = engine::FrameLoop::Get();
        // Get() comes through here on every call, so Run is hooked again only when the loop's
        // generation has changed.
        if (generation_ == loop.Generation()) return;
        generation_ = loop.Generation();
        loop.Add(
            engine::Phase::LateUpdate, [this] { Run(); }, 100);
    }
    void Run() {
        Gui::BeginPass();
        // Walks a copy, since an OnGui may enable or disable behaviours and so change the list.
        // One enabled now is first drawn in the next pass; one disabled now is skipped by the
        // check below.
        const auto behaviours = behaviours_;
        for (const auto& handle : behaviours) {
            GuiBehaviour* behaviour = handle.Get();
            if (behaviour && behaviour->IsActiveAndEnabled()) {
                engine::RunLogged([behaviour] { behaviour->OnGui(); }, "GUI pass");
            }
        }
        Gui::EndPass();
    }
    void Reset() {
        behaviours_.clear();
        drawing.clear();
        last.clear();
        pressed = false;
    }

    std::vector<engine::Handle<GuiBehaviour>> behaviours_;
    std::uint64_t generation_ = static_cast<std::uint64_t>(-1);
};

void GuiBehaviour::OnEnable() {
    GuiPass::Get().Add(this);
}

void GuiBehaviour::OnDisable() {
    GuiPass::Get().Remove(this);
}

bool Gui::Button(const engine::Rect& rect, std::string_view text) {
    GuiPass& pass = GuiPass::Get();
    pass.drawing.push_back({"Button", std::string(text), rect});
    const glm::vec2 pointer = engine::Input::MousePosition();
    // Press and release both have to lie in rect: for a button from (0, 0) to (100, 100), a press
    // at (10, 10) dragged to (200, 10) and released there gives false.
    return pass.pressed && engine::Input::GetMouseButtonUp(0) && rect.Contains(pointer) &&
           rect.Contains(pass.pressPosition);
}

void Gui::Label(const engine::Rect& rect, std::string_view text) {
    GuiPass::Get().drawing.push_back({"Label", std::string(text), rect});
}

const std::vector<Gui::Control>& Gui::LastPass() {
    return GuiPass::Get().last;
}

// The pointer leads into the finished list, so it must not be kept past the next EndPass, which
// overwrites that list.
const Gui::Control* Gui::Find(std::string_view text) {
    for (const Control& control : GuiPass::Get().last) {
        if (control.text == text) return &control;
    }
    return nullptr;
}

void Gui::BeginPass() {
    GuiPass& pass = GuiPass::Get();
    pass.drawing.clear();
    if (engine::Input::GetMouseButtonDown(0)) {
        pass.pressed = true;
        pass.pressPosition = engine::Input::MousePosition();
    }
}

void Gui::EndPass() {
    GuiPass& pass = GuiPass::Get();
    pass.last = pass.drawing;
    // Cleared only after the behaviours have drawn, because Button needs the press to be still set
    // in the frame of the release.
    if (engine::Input::GetMouseButtonUp(0)) pass.pressed = false;
}

}  // namespace platform::ui
