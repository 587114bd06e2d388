/*
 * Passes the threshold to its object's image once, at start.
 */
#include "app/helpers/IrregularImage.h"

#include "platform/ui/Image.h"

void IrregularImage::Start() {
    if (auto* image = GetComponent<platform::ui::Image>()) image->SetAlphaHitTestMinimumThreshold(threshold);
}
