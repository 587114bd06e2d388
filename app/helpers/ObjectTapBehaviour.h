#pragma once

#include "platform/engine/Behaviour.h"

// A marker the scene data places on tappable objects; it does nothing by itself.
class ObjectTapBehaviour : public platform::engine::Behaviour {};
