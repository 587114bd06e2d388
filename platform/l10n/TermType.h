#pragma once

namespace platform::l10n {

// A text term translates to a text; a sprite term to the name of a sprite asset, which the UI
// looks up and shows.
enum class TermType { Text, Sprite };

}  // namespace platform::l10n
