#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Template.h"
#include "platform/ui/Text.h"

namespace platform::services {

// An on-screen log for testers: it keeps the latest log lines written while it lives and shows
// them on the text of its canvas while that canvas is enabled. Its template makes the canvas
// (drawn above everything else) with the console and the text; the app decides when it shows.
class DebugConsole : public engine::Behaviour {
  public:
    static constexpr std::size_t kMaxLines = 200;
    static constexpr int kSortingOrder = 30000;

    // A root object "DebugConsole" with a canvas, this component and a full-screen text.
    static engine::Template MakeTemplate();

    engine::Handle<ui::Text> text;

    // The kept lines, oldest first, including those written since the last frame.
    std::vector<std::string> Lines();

  protected:
    void LateUpdate() override;

  private:
    void Collect();

    engine::Log::Capture capture_;
    std::deque<std::string> lines_;
};

}  // namespace platform::services
