// The animal models made from the book's pages, and skins put back on them.
#include <gtest/gtest.h>

#include <fstream>

#include "app/scenes/show/AnimalModelStateMachine.h"
#include "app/scenes/show/ChangeSkinBehaviour.h"
#include "app/scenes/show/LookAtCameraBehaviour.h"
#include "app/scenes/show/ShowContent.h"
#include "app/scenes/show/ShowSettings.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Transform.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ImageConversion.h"
#include "platform/services/Gesture.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using zorp::Scene::Show::ShowContent;

class ShowContentTest : public testsupport::FrameTest {
  protected:
    // The persistent data path is set before a test builds a model, so the skins a test stores and
    // the models that look for them use the same folder.
    void SetUp() override {
        FrameTest::SetUp();
        engine::Application::SetPersistentDataPath(DataDir().string());
    }
    // Takes the path from ChangeSkinBehaviour itself, so the file lies where that class says a
    // skin for this id belongs. The folder is created first because an ofstream does not create
    // directories. The stream is a temporary that closes at the end of the statement, so the bytes
    // are written out before a model is built.
    static void WriteSkin(const std::string& id, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(fs::path(ChangeSkinBehaviour::SkinPath(id)).parent_path());
        std::ofstream(ChangeSkinBehaviour::SkinPath(id), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Builds the animals one at a time, checks components, geometry and the short animation of each,
// and destroys it before the next. The ASSERTs guard the pointers used right after them, while the
// EXPECTs let the loop go on to the other pages.
TEST_F(ShowContentTest, EveryPageHasAnAnimalLaidOutOnItsOwnPicture) {
    const auto& ids = ShowContent::PageIds();
    ASSERT_EQ(ids.size(), 13u);
    for (const std::string& id : ids) {
        engine::GameObject* animal = ShowContent::BuildAnimal(id);
        ASSERT_NE(animal, nullptr) << id;
        EXPECT_NE(animal->GetComponent<services::TapGesture>(), nullptr);
        ASSERT_NE(animal->GetComponent<services::TransformGesture>(), nullptr);
        EXPECT_FALSE(animal->GetComponent<services::TransformGesture>()->Enabled()) << "off until lifted";
        EXPECT_NE(animal->GetComponent<media::AudioSource>(), nullptr);
        EXPECT_NE(animal->GetComponentInChildren<LookAtCameraBehaviour>(), nullptr);
        auto* animator = animal->GetComponentInChildren<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->GetBehaviour<AnimalModelStateMachine>(), nullptr);
        const auto parts = animal->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
        ASSERT_FALSE(parts.empty()) << id;
        for (auto* part : parts) {
            EXPECT_EQ(part->SharedMaterial(), parts.front()->SharedMaterial())
                << "one skin for the whole animal";
            const auto mesh = part->SharedMesh();
            // Vertices are relative to the part's own position, so the pivot is added back before
            // they are compared with page coordinates.
            const glm::vec3 pivot = part->Transform()->LocalPosition();
            ASSERT_EQ(mesh->Uv().size(), mesh->Vertices().size());
            for (std::size_t i = 0; i < mesh->Vertices().size(); ++i) {
                // The page's own coordinates: a vertex over page point (u, v) has uv (u, v).
                const glm::vec3 at = mesh->Vertices()[i] + pivot;
                const glm::vec2 uv = mesh->Uv()[i];
                // The page has side 1 and is centred on the origin, so x and z run from -0.5 to
                // 0.5 where u and v run from 0 to 1. A vertex at x = -0.2, z = 0.25 must have uv
                // (0.3, 0.75).
                ASSERT_NEAR(at.x + 0.5f, uv.x, 1e-3f) << id;
                ASSERT_NEAR(at.z + 0.5f, uv.y, 1e-3f) << id;
                ASSERT_GE(at.y, -1e-4f) << "the relief stands on the page";
                ASSERT_TRUE(uv.x > 0.1f && uv.x < 0.9f && uv.y > 0.1f && uv.y < 0.9f) << "inside the drawing";
            }
        }
        // The short animation moves the parts and ends where it began.
        animator->SetTrigger(ShowContent::kPlayShortTrigger);
        // The state is read 15 frames into the clip. Running for the clip's whole length after
        // that goes past its end by those 15 frames, so the animator must be back in Idle.
        Frames(15);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.PlayShort"));
        Seconds(ShowContent::kPlayShortSeconds);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
        EXPECT_NEAR(animal->GetComponentInChildren<LookAtCameraBehaviour>()->Transform()->LocalPosition().y,
                    0.0f, 1e-4f);
        engine::Object::Destroy(animal);
    }
    // An unknown id gives null, and so does a real page's id with a folder step in front. Page
    // numbers start at 1 and end at 13, so 0 and 14 are the nearest values outside the range.
    EXPECT_EQ(ShowContent::BuildAnimal("page99-none-color"), nullptr);
    EXPECT_EQ(ShowContent::BuildAnimal("../page01-rabbit-color"), nullptr);
    EXPECT_EQ(ShowContent::MakePageModel(0, nullptr), nullptr);
    EXPECT_EQ(ShowContent::MakePageModel(14, nullptr), nullptr);
}

// Builds three models of page 1 in a fixed order: with no stored file, with a broken one and with
// a good one. The first must come before any WriteSkin, because its texture is what the others are
// compared with.
TEST_F(ShowContentTest, AStoredSkinIsWornAndAMissingOrBrokenOneLeavesTheModelsOwn) {
    const std::string id = ShowContent::PageIds().front();
    engine::GameObject* bare = ShowContent::MakePageModel(1, nullptr);
    Frames(1);
    const auto own = ShowContent::SkinOf(*bare);
    ASSERT_TRUE(own) << "the printed page";

    // The file starts with the first four bytes of a PNG signature and then goes wrong, so it is
    // present and not empty but cannot be decoded.
    WriteSkin(id, {0x89, 'P', 'N', 'G', 1, 2, 3});
    engine::GameObject* broken = ShowContent::MakePageModel(1, nullptr);
    Frames(1);
    // Compares pointers, so the model must fall back to the very same texture object, not to an
    // equal copy.
    EXPECT_EQ(ShowContent::SkinOf(*broken), own);
    EXPECT_TRUE(log.Contains("does not decode"));

    // Red grows with x and green with y, so each texel is different. Texel (3, 0) has full red and
    // no green; a mirrored skin would have no red there, and a flipped one would have full green.
    engine::Texture2D skin(4, 4, engine::TextureFormat::RGB24, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) skin.SetPixel(x, y, engine::Color(x / 3.0f, y / 3.0f, 0.5f));
    skin.Apply();
    WriteSkin(id, media::ImageConversion::EncodeToPNG(skin));
    engine::GameObject* worn = ShowContent::MakePageModel(1, nullptr);
    Frames(1);
    auto texture = std::dynamic_pointer_cast<engine::Texture2D>(ShowContent::SkinOf(*worn));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 4);
    EXPECT_EQ(texture->GetTexel(3, 0), skin.GetTexel(3, 0)) << "upright, unmirrored";
    EXPECT_EQ(ShowContent::SkinOf(*bare), own) << "other models keep theirs";
}

TEST_F(ShowContentTest, EveryPageHasItsSpritesSoundAndSpokenNameInBothLanguages) {
    for (const char* language : {"zh-CN", "zh-TW"}) {
        l10n::LocalizationManager::Initialize();
        // The language is set before Load because the voices checked below must carry its code in
        // their names.
        ASSERT_TRUE(l10n::LocalizationManager::SetCurrentLanguageCode(language));
        const auto setting = zorp::Scene::Show::ShowSettings::Load();
        ASSERT_EQ(setting.ColorableDataList.size(), 13u);
        for (const auto& data : setting.ColorableDataList) {
            SCOPED_TRACE(data.Id + " " + language);
            for (const auto& sprite :
                 {data.Name, data.Button, data.Animal, data.Title, data.Label, data.Footprint})
                EXPECT_TRUE(sprite && sprite->GetRect().width > 0);
            ASSERT_TRUE(data.Sound && data.Voice);
            // The limits catch a clip that is nearly empty as well as one that is far too long for
            // a short sound or a single name.
            EXPECT_GT(data.Sound->Length(), 0.3f);
            EXPECT_LT(data.Sound->Length(), 2.0f);
            EXPECT_GT(data.Voice->Length(), 0.2f) << "a spoken name";
            EXPECT_LT(data.Voice->Length(), 4.0f);
            EXPECT_NE(data.Voice->Name().find(language), std::string::npos) << "the current language's voice";
            EXPECT_TRUE(data.Description.starts_with("show/description/"));
        }
        EXPECT_TRUE(setting.TrackedEffect && setting.TextureBounds && setting.RegionCapturePrefab);
    }
}

}  // namespace
