/*
 * Restores a page's stored skin onto a model. Start checks textureName, SkinPath turns it into a
 * file path and LoadPNG reads and decodes the file. ColorableObject::SaveTexture writes through
 * the same SkinPath, so a change to the path moves both sides together.
 */
#include "app/scenes/show/ChangeSkinBehaviour.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/core/GlobalData.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/ImageConversion.h"

std::string ChangeSkinBehaviour::SkinPath(const std::string& id) {
    return (std::filesystem::path(platform::engine::Application::PersistentDataPath()) /
            GlobalData::TEXTURE_FOLDER / (id + ".png"))
        .string();
}

std::shared_ptr<platform::engine::Texture2D> ChangeSkinBehaviour::LoadPNG(const std::string& filePath) {
    std::error_code error;
    // The error_code overload answers false instead of throwing, so a path that cannot be examined
    // ends in null just like a missing file.
    if (!std::filesystem::is_regular_file(filePath, error)) return nullptr;
    std::ifstream in(filePath, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto texture = std::make_shared<platform::engine::Texture2D>(2, 2);
    std::string why;
    if (!platform::media::ImageConversion::LoadImage(*texture, bytes, &why)) {
        platform::engine::Log::Warning("ChangeSkinBehaviour: the skin " + filePath +
                                       " does not decode: " + why);
        return nullptr;
    }
    return texture;
}

void ChangeSkinBehaviour::Start() {
    // The name becomes a file name, so an empty one or one with a separator is refused before a
    // path is built.
    if (textureName.empty() || textureName.find_first_of("/\\") != std::string::npos) return;
    if (auto texture = LoadPNG(SkinPath(textureName)))
        zorp::Scene::Show::ShowContent::ApplySkin(*GameObject(), std::move(texture));
}
