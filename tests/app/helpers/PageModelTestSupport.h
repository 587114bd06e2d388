#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/GlobalData.h"
#include "app/helpers/PageModelView.h"
#include "app/scenes/show/ChangeSkinBehaviour.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/ImageConversion.h"

namespace pagemodeltest {

// The colour of the skins the tests store: no printed page uses it.
inline const platform::engine::Color32 kSkin{255, 0, 255, 255};

inline bool IsSkin(const platform::engine::Color32& c) {
    return c.a > 128 && c.r > 180 && c.g < 90 && c.b > 180;
}

// Stores a one-colour skin for page `page` (1-based) in the data folder, as the Show scene does.
inline void StoreSkin(int page) {
    const std::string& id = zorp::Scene::Show::ShowContent::PageIds().at(static_cast<std::size_t>(page - 1));
    const auto folder = std::filesystem::path(platform::engine::Application::PersistentDataPath()) /
                        GlobalData::TEXTURE_FOLDER;
    std::filesystem::create_directories(folder);
    platform::engine::Texture2D skin(32, 32, platform::engine::TextureFormat::RGBA32, false);
    skin.SetPixels32(std::vector<platform::engine::Color32>(32 * 32, kSkin));
    skin.Apply();
    const auto png = platform::media::ImageConversion::EncodeToPNG(skin);
    std::ofstream(folder / (id + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// How many pixels of a texture are drawn (not transparent), and how many of them in the skin colour.
struct Coverage {
    int drawn = 0;
    int skin = 0;
};
inline Coverage CoverageOf(const platform::engine::Texture& texture) {
    Coverage coverage;
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x) {
            const auto c = texture.GetTexel(x, y);
            if (c.a > 128) ++coverage.drawn;
            if (IsSkin(c)) ++coverage.skin;
        }
    return coverage;
}

// The model object at `page` of a model container: its animal, the page it belongs to, and what
// its picture shows.
struct ShownModel {
    std::string id;          // the page id the animal is made for ("" without one)
    bool wearsSkin = false;  // its main texture is the stored skin
    Coverage picture;
};
inline ShownModel Look(platform::engine::Transform& models, int page) {
    ShownModel shown;
    auto* view =
        models.GetChild(page - 1)->GameObject()->GetComponent<zorp::Project::Helper::PageModelView>();
    if (!view || !view->Model()) return shown;
    if (auto* skin = view->Model()->GetComponent<ChangeSkinBehaviour>()) shown.id = skin->textureName;
    if (auto texture = zorp::Scene::Show::ShowContent::SkinOf(*view->Model()))
        shown.wearsSkin = IsSkin(texture->GetTexel(texture->Width() / 2, texture->Height() / 2));
    if (view->Picture()) shown.picture = CoverageOf(*view->Picture());
    return shown;
}

}  // namespace pagemodeltest
