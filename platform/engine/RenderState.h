#pragma once

#include "platform/engine/Color.h"

namespace platform::engine {

class Texture;

// How a fragment meets the colour already in the target.
enum class BlendMode {
    Opaque,       // replaces it
    Transparent,  // source alpha over it
};

// Which triangles are skipped: front faces are clockwise on screen.
enum class CullMode { Off, Back, Front };

// The fixed shading of one draw: texture (none reads white) x tint x vertex colour, unlit.
struct DrawState {
    const Texture* texture = nullptr;
    Color tint = Color::White();
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Off;
    bool depthTest = true;
    bool depthWrite = true;
};

}  // namespace platform::engine
