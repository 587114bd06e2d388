/*
 * Picks one of two sprite lists by the current language at start and hands it to the image or the
 * animation beside it.
 */
#include "app/helpers/ChangeImageBehaviour.h"

#include "app/core/GlobalData.h"
#include "app/helpers/AnimationImage.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/ui/Image.h"

void ChangeImageBehaviour::Start() {
    // Every language other than LANGUAGE_CN gets imagesTW.
    const bool simplified = platform::l10n::LocalizationManager::CurrentLanguage() == GlobalData::LANGUAGE_CN;
    const auto& images = simplified ? imagesCN : imagesTW;
    if (images.size() < 2) {
        if (images.empty()) return;  // nothing to show for this language
        if (auto* image = GetComponent<platform::ui::Image>()) image->SetSprite(images.front());
        return;
    }
    // Only the frames are replaced here; playback is not started.
    if (auto* animation = GetComponent<AnimationImage>()) animation->frames = images;
}
