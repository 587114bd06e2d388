/*
 * Copies value to the image's alpha hit-test threshold once, in Start; later changes are not
 * picked up.
 */
#include "app/scenes/home/wheel/IrregularImage.h"

#include "platform/ui/Image.h"

namespace zorp::Scene::Home::Wheel {

void IrregularImage::Start() {
    if (auto* image = GetComponent<platform::ui::Image>()) image->SetAlphaHitTestMinimumThreshold(value);
}

}  // namespace zorp::Scene::Home::Wheel
