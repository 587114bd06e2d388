#pragma once

#include "app/helpers/ImageAnimationBase.h"

// A frame-by-frame animation on the UI image of its object.
class AnimationImage : public ImageAnimationBase {};
