#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

float CanvasScaler::ScaleFactorFor(glm::vec2 screenSize) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0.0f ? constantScale_ : 1.0f;
    if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f) {
        return 1.0f;
    }
    // Mixed in log space, so that halving one side and doubling the other cancel out.
    const float logWidth = std::log2(screenSize.x / referenceResolution_.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution_.y);
    const float match = std::clamp(match_, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace platform::ui
