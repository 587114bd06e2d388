/*
 * Looks up a term's translation and puts it on the object's Text or, if there is none, its Image.
 * SetTerm, enabling, a language change and a parameter change all lead to OnLocalize. The language
 * subscription lasts from enable to disable, the parameter one until destruction or a switch to
 * another set.
 */
#include "platform/ui/Localize.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/l10n/ParameterSet.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"

namespace platform::ui {

void Localize::SetTerm(std::string term) {
    term_ = std::move(term);
    OnLocalize();
}

void Localize::OnLocalize() {
    if (term_.empty() || !IsAlive()) return;
    auto* parameters = GetComponent<l10n::ParameterSet>();
    // Picks up a parameter set that has not announced itself through WatchParameters.
    if (parameters && parameters != watched_) WatchParameters(parameters);
    if (Text* text = GetComponent<Text>()) {
        text->SetText(l10n::LocalizationManager::GetTranslation(term_, parameters));
        return;
    }
    if (Image* image = GetComponent<Image>()) {
        const std::string name = l10n::LocalizationManager::GetTranslation(term_);
        if (auto sprite = SpriteRegistry::Find(name)) {
            image->SetSprite(std::move(sprite));
        } else {
            engine::Log::Warning("Localize: no sprite named '" + name + "' for the term '" + term_ + "'");
        }
    }
}

void Localize::WatchParameters(l10n::ParameterSet* parameters) {
    if (parameters == watched_) return;
    // Ends the old subscription first, so that changes to the previous set no longer reach this
    // object.
    parameterSubscription_.Dispose();
    watched_ = parameters;
    if (!parameters) return;
    const engine::Handle<Localize> self(this);
    // Unlike a language change, a parameter change localises even while this component is
    // disabled.
    parameterSubscription_ = parameters->OnChanged().Subscribe([self](const std::string&) {
        if (Localize* localize = self.Get()) localize->OnLocalize();
    });
}

void Localize::OnEnable() {
    const engine::Handle<Localize> self(this);
    languageSubscription_ =
        l10n::LocalizationManager::OnLanguageChanged().Subscribe([self](const std::string&) {
            if (Localize* localize = self.Get(); localize && localize->IsActiveAndEnabled())
                localize->OnLocalize();
        });
    // Catches up with any language change missed while disabled.
    OnLocalize();
}

void Localize::OnDisable() {
    languageSubscription_.Dispose();
}

void Localize::OnDestroy() {
    parameterSubscription_.Dispose();
    watched_ = nullptr;
}

}  // namespace platform::ui
