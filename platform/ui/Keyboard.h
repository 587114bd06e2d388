#pragma once

#include <string>

namespace platform::ui {

// The on-screen keyboard's text: typed text goes to the selected object (an editing input
// field) in the Input phase of the next frame. Backspace and Return come as engine keys.
class Keyboard {
  public:
    static void Type(std::string text);
};

}  // namespace platform::ui
