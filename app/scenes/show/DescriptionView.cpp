/*
 * Fills the animal's description card and ties its clip to opening and closing. UpdateView sets
 * the content, while Show and Hide only switch the panel and audio, so a new animal needs
 * UpdateView as well as Show. The close button merely emits an event; hiding the card is left to
 * whoever listens.
 */
#include "app/scenes/show/DescriptionView.h"

#include "app/scenes/show/ShowContent.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Localize.h"

namespace zorp::Scene::Show::View {

void DescriptionView::Awake() {
    _audio = GetComponent<platform::media::AudioSource>();
}

void DescriptionView::Start() {
    if (btnClose)
        btnClose->OnClickAsObservable()
            .Subscribe([this] { _closeDescriptionView.OnNext(); })
            .AddTo(_subscriptions);
}

void DescriptionView::Show(bool instantAction) {
    if (element) element->Show(instantAction);
    if (_audio) _audio->Play();
}

void DescriptionView::Hide(bool instantAction) {
    if (element) element->Hide(instantAction);
    if (_audio) _audio->Stop();
}

void DescriptionView::UpdateView(const ColorableData& data) {
    const std::string key = ShowContent::KeyOf(data.Id);
    const auto term = [&](const platform::engine::Handle<platform::ui::Image>& image, const char* what) {
        if (!image) return;
        auto* localize = image->GetComponent<platform::ui::Localize>();
        if (!localize) return;
        // Clearing the sprite as well as the term keeps the previous animal's picture from staying
        // on the card.
        if (key.empty()) {
            image->SetSprite(nullptr);
            localize->SetTerm("");
        } else {
            // With the key "lion" and the part "foot" the term is "show/description/lion/foot".
            localize->SetTerm("show/description/" + key + "/" + what);
        }
    };
    term(imgLabel, "title");
    term(imgTitle, "txt");
    term(imgFootprint, "foot");
    if (imgAnimal) imgAnimal->SetSprite(data.Animal);
    if (txtDescription) {
        if (auto* localize = txtDescription->GetComponent<platform::ui::Localize>())
            localize->SetTerm(data.Description);
    }
}

}  // namespace zorp::Scene::Show::View
