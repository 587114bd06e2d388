#pragma once

#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Texture2D.h"

// Puts the stored skin of the page named textureName (the file "textures/<name>.png" in the data
// folder) on the model it sits on, when it starts. No file, or one that does not decode, leaves
// the model's own texture.
class ChangeSkinBehaviour : public platform::engine::Behaviour {
  public:
    std::string textureName;

    // The texture in the file; null when it does not exist or cannot be decoded.
    static std::shared_ptr<platform::engine::Texture2D> LoadPNG(const std::string& filePath);
    // Where the skin of page `id` is stored.
    static std::string SkinPath(const std::string& id);

  protected:
    void Start() override;
};
