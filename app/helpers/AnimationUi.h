#pragma once

#include "app/helpers/ImageAnimationBase.h"

// The twin of AnimationImage that the scenes place on their own UI; a type of its own so that
// a lookup of one never finds the other.
class AnimationUi : public ImageAnimationBase {};
