#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Template.h"
#include "platform/engine/Texture.h"
#include "platform/media/AudioClip.h"

namespace zorp::Scene::Show {

// The book's generated Show content (models, sprites, sounds and spoken names made at build
// time) and the animal models built from it. Everything read is kept for the run of the loop.
class ShowContent {
  public:
    static constexpr const char* kPlayShortTrigger = "IsPlayShort";
    static constexpr const char* kPlayShortState = "PlayShort";
    static constexpr const char* kBaseLayer = "Base Layer";
    static constexpr float kPlayShortSeconds = 1.0f;

    // Generated folders: the packaged assets when they hold them, else the build's.
    static std::filesystem::path Root();          // .../show
    static std::filesystem::path SoundsFolder();  // .../Sounds
    // The page ids that have Show content, in page order (assets/book/show.json).
    static const std::vector<std::string>& PageIds();
    // The text between the first two "-" of an id; empty when there is no second "-".
    static std::string KeyOf(const std::string& id);

    // Null (with a log line) when the file is missing or broken.
    static std::shared_ptr<platform::engine::Sprite> LoadSprite(const std::filesystem::path& png);
    static std::shared_ptr<platform::media::AudioClip> LoadClip(const std::filesystem::path& wav);

    // The animal of page `id`: a root with a tap recogniser, a pan/rotate/scale gesture (off), an
    // audio source and an animator ("Base Layer": "Idle", then "PlayShort" on "IsPlayShort", with an
    // AnimalModelStateMachine); below it "Pivot" with a LookAtCameraBehaviour, and the parts as
    // skinned mesh renderers sharing one material whose "_MainTex" is the printed page. Its UVs are
    // the page's coordinates, so a captured page paints it where the page was coloured. Lies on the
    // page in the target's space (a 1 x 1 page). Null when the page has no model.
    static platform::engine::GameObject* BuildAnimal(const std::string& id);
    static platform::engine::Template AnimalTemplate(const std::string& id);

    // The model of page `pageNumber` (1-based, book order) wearing its stored skin (through
    // ChangeSkinBehaviour), grown and ready, as a child of `parent`. Null when there is no such page.
    static platform::engine::GameObject* MakePageModel(int pageNumber, platform::engine::Transform* parent);

    // The skin on the model's main texture (the material its parts share).
    static void ApplySkin(platform::engine::GameObject& model,
                          std::shared_ptr<platform::engine::Texture> skin);
    // The model's main texture now.
    static std::shared_ptr<platform::engine::Texture> SkinOf(const platform::engine::GameObject& model);
};

}  // namespace zorp::Scene::Show
