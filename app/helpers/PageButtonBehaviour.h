#pragma once

#include "platform/engine/Behaviour.h"

// A marker the scene data places on page buttons; it does nothing by itself.
class PageButtonBehaviour : public platform::engine::Behaviour {};
