#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Template.h"

namespace platform::ui {

// The popup templates by name. A builder makes a fresh popup tree each time: one root object
// carrying a UIPopup. A loop reset forgets every template.
class PopupRegistry {
  public:
    static void Register(std::string name, engine::Template::Builder builder);
    static void Unregister(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    // The template, or an empty one.
    static engine::Template Find(std::string_view name);
};

}  // namespace platform::ui
