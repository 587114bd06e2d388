#pragma once

#include "platform/engine/RenderTexture.h"

namespace platform::ui {

// Draws the screen canvases into a target: canvases bottom to top, each in hierarchy order, every
// enabled image on an active object that no hidden view encloses, as a textured quad (its sprite,
// or white without one) tinted by its colour and the alpha of its canvas groups, filled as its
// fill settings say, and every text in the font of the current language (FontLibrary): input
// fields' labels on one line kept to the field, with the caret while editing. Drawing goes through
// a DrawList, so it may use several threads.
//
// Once a frame, after the cameras have rendered, it draws onto the screen buffer when there is
// one (made by a camera that draws to the screen, or by whatever presents frames); headless runs
// without a screen buffer draw nothing. When no camera drew the screen that frame, the buffer is
// cleared to black first.
class UiRenderer {
  public:
    static constexpr int kRenderHookOrder = 1000;

    static void Render(engine::RenderTexture& target);
    // The frame's drawing onto the screen buffer can be switched off (on by default; a loop reset
    // switches it on again).
    static bool Enabled();
    static void SetEnabled(bool enabled);
    // Installs the frame's drawing (done by the first canvas).
    static void EnsureHook();
};

}  // namespace platform::ui
