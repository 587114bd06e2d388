/*
 * Gathers the content of the colouring pages into one settings record and binds it for injection.
 * Load makes the shared templates, then walks the page ids and collects each page's model, sprites
 * and sounds. As a side effect it fills the global sprite registry with names for the description
 * card. InstallBindings binds whatever the Show field holds at that moment, so the result of Load
 * must be stored there first.
 */
#include "app/scenes/show/ShowSettings.h"

#include "app/artrack/RegionCaptureTemplate.h"
#include "app/scenes/show/ShowContent.h"
#include "platform/di/Container.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture2D.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/SpriteRegistry.h"

namespace zorp::Scene::Show {
namespace {

using namespace platform;

constexpr int kOutlineSide = 64;
constexpr int kOutlineWidth = 3;

// A thin bright frame, clear inside: stretched over the page it outlines the region.
std::shared_ptr<engine::Sprite> OutlineSprite() {
    auto texture =
        std::make_shared<engine::Texture2D>(kOutlineSide, kOutlineSide, engine::TextureFormat::RGBA32, false);
    for (int y = 0; y < kOutlineSide; ++y) {
        for (int x = 0; x < kOutlineSide; ++x) {
            // With a side of 64 and a width of 3, columns and rows 0 to 2 and 61 to 63 are
            // coloured, which leaves a clear square of 58 pixels.
            const bool edge = x < kOutlineWidth || y < kOutlineWidth || x >= kOutlineSide - kOutlineWidth ||
                              y >= kOutlineSide - kOutlineWidth;
            texture->SetPixel(x, y, edge ? engine::Color(1.0f, 0.85f, 0.2f, 1.0f) : engine::Color::Clear());
        }
    }
    texture->Apply();
    // Pixels per unit equal the side, so the sprite measures exactly one unit and its scale reads
    // directly as its size. The pivot is the middle.
    return engine::Sprite::Create(texture, engine::Rect(0, 0, kOutlineSide, kOutlineSide), {0.5f, 0.5f},
                                  static_cast<float>(kOutlineSide));
}

engine::GameObject* BuildBounds() {
    auto* object = engine::GameObject::Create("TextureBounds");
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(OutlineSprite());
    sprite->SetDrawMode(engine::SpriteDrawMode::Sliced);
    return object;
}

engine::GameObject* BuildEffect() {
    auto* object = engine::GameObject::Create("TrackedEffect");
    // Kept inactive while it is put together: both components play on awake and would otherwise
    // start before their values and the clip are set. Activating it at the end starts them fully
    // configured.
    object->SetActive(false);
    auto* particles = object->AddComponent<engine::ParticleSystem>();
    particles->duration = 1.0f;
    particles->playOnAwake = true;
    particles->startSpeed = 0.6f;
    particles->startSize = 0.06f;
    particles->startLifetime = 0.8f;
    particles->gravity = 0.4f;
    // At 60 particles a second, each living 0.8 s, about 48 are alive at once.
    particles->rateOverTime = 60.0f;
    auto* audio = object->AddComponent<media::AudioSource>();
    audio->SetClip(ShowContent::LoadClip(ShowContent::SoundsFolder() / "show-tracked.wav"));
    audio->SetPlayOnAwake(true);
    object->SetActive(true);
    return object;
}

}  // namespace

ShowModel::Setting ShowSettings::Load() {
    ShowModel::Setting setting;
    setting.RegionCapturePrefab = ArTrack::RegionCaptureTemplate::Make();
    setting.TrackedEffect = engine::Template("TrackedEffect", &BuildEffect);
    setting.TextureBounds = engine::Template("TextureBounds", &BuildBounds);
    // Languages other than zh-TW fall back to zh-CN, so "en" loads the zh-CN voices. The code is
    // read once per Load; a later language change does not swap voices already loaded.
    const std::string language =
        l10n::LocalizationManager::CurrentLanguageCode() == "zh-TW" ? "zh-TW" : "zh-CN";
    const auto root = ShowContent::Root();
    for (const std::string& id : ShowContent::PageIds()) {
        const std::string key = ShowContent::KeyOf(id);
        // Builds names from the page id: kind "title" gives sprites/<id>-title.png. The sound
        // below uses the key from KeyOf instead, so the two naming schemes must not be mixed.
        const auto sprite = [&](const char* kind) {
            return ShowContent::LoadSprite(root / "sprites" / (id + "-" + kind + ".png"));
        };
        ColorableData data;
        data.Id = id;
        data.ModelPrefab = ShowContent::AnimalTemplate(id);
        data.Name = sprite("name");
        data.Button = sprite("button");
        data.Title = sprite("title");
        data.Animal = sprite("animal");
        data.Label = sprite("txt");
        data.Footprint = sprite("foot");
        data.Sound = ShowContent::LoadClip(ShowContent::SoundsFolder() / ("show-" + key + ".wav"));
        data.Voice = ShowContent::LoadClip(root / "voices" / (id + "-" + language + ".wav"));
        data.Description = "show/description/" + key + "/text";
        // The description card's localised images name these sprites.
        const std::string prefix = "show-description-" + key;
        // The same sprite is registered under both language codes, so a lookup succeeds in either
        // language; a key "cat" gives show-description-cat-title-zh-CN and
        // show-description-cat-title-zh-TW.
        for (const char* code : {"zh-CN", "zh-TW"}) {
            ui::SpriteRegistry::Register(prefix + "-title-" + code, data.Title);
            ui::SpriteRegistry::Register(prefix + "-txt-" + code, data.Label);
        }
        ui::SpriteRegistry::Register(prefix + "-foot", data.Footprint);
        // The move comes last because the registrations above still read the sprites from data.
        setting.ColorableDataList.push_back(std::move(data));
    }
    platform::engine::Log::Info("Show: " + std::to_string(setting.ColorableDataList.size()) +
                                " colouring pages");
    return setting;
}

void ShowSettings::InstallBindings(platform::di::Container& container) {
    container.BindInstance(Show);
}

}  // namespace zorp::Scene::Show
