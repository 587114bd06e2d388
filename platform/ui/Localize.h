#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/rx/Disposable.h"

namespace platform::l10n {
class ParameterSet;
}

namespace platform::ui {

// Shows a term's translation on its object: on a Text, the translated text with the named
// parameters of the object's parameter set filled in; on an Image, the sprite that the
// translation names (SpriteRegistry). It localises again whenever the language changes while it
// is enabled and whenever a parameter of its object is set. An empty term leaves the target as
// it is.
class Localize : public engine::Behaviour {
  public:
    const std::string& Term() const { return term_; }
    // Sets the term and localises at once.
    void SetTerm(std::string term);
    // Shows the current term's translation now.
    void OnLocalize();
    // Follows the parameters of `parameters` (normally the one on its own object).
    void WatchParameters(l10n::ParameterSet* parameters);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    std::string term_;
    rx::Disposable languageSubscription_;
    rx::Disposable parameterSubscription_;
    const l10n::ParameterSet* watched_ = nullptr;
};

}  // namespace platform::ui
