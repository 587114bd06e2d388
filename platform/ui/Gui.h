#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Rect.h"

namespace platform::ui {

// A small immediate-mode GUI for debug panels: controls are drawn anew by every GUI pass (once a
// frame, after the late updates, for every enabled GuiBehaviour) and answer at once. Rectangles
// are screen pixels, origin lower-left, y up. A button reports true in the pass of the frame in
// which the pointer was released over it after being pressed over it.
class Gui {
  public:
    struct Control {
        std::string kind;  // "Button" or "Label"
        std::string text;
        engine::Rect rect;
    };

    static bool Button(const engine::Rect& rect, std::string_view text);
    static void Label(const engine::Rect& rect, std::string_view text);

    // What the last complete pass drew, in order.
    static const std::vector<Control>& LastPass();
    // The first control of the last pass with that text, or null.
    static const Control* Find(std::string_view text);

    // Used by the GUI pass.
    static void BeginPass();
    static void EndPass();
};

}  // namespace platform::ui
