#pragma once

#include <string>

namespace platform::ui {

// The on-screen keyboard's text: typed text goes to the selected object (an editing input
// field) in the Input phase of the next frame. Backspace and Return come as engine keys.
class Keyboard {
  public:
    static void Type(std::string text);
    // Text an input method is composing and has not committed yet (empty when none), for the
    // editing field to show; the committed text arrives through Type.
    static const std::string& Composition();
    static void SetComposition(std::string text);
};

}  // namespace platform::ui
