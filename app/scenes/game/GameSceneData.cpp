/*
 * Builds the whole Game scene in code: the AR camera, the data set loader, the quiz canvas, the
 * finish panel and the dependency context. Register ties this to the scene name, so loading the
 * scene reads the settings and hands them to Build. Build creates the objects first, then stores
 * their pointers in the views and the installer, which needs them already made. The two templates
 * it adds to the settings are what CardObject later instantiates under a card.
 */
#include "app/scenes/game/GameSceneData.h"

#include <memory>
#include <utility>

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/games/GameAssets.h"
#include "app/games/GameUi.h"
#include "app/scenes/game/CheckImageTargetBounds.h"
#include "app/scenes/game/GameInstaller.h"
#include "app/scenes/game/GameSettings.h"
#include "app/scenes/game/View/FinishView.h"
#include "app/scenes/game/View/GameView.h"
#include "platform/ar/ArCamera.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneManager.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Localize.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Game {

using namespace platform;
using Games::GameAssets;
using Games::GameUi;

namespace {

// Layout on a 1080 x 1920 portrait reference.
constexpr glm::vec2 kReference{1080.0f, 1920.0f};
// Anchors are fractions of the parent, with y growing upwards; the positions below are offsets
// from them, so a negative y under kTop moves down from the top edge.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kQuestionSize{960.0f, 200.0f};
constexpr glm::vec2 kQuestionAt{0.0f, -150.0f};
constexpr glm::vec2 kPictureSize{280.0f, 280.0f};
constexpr glm::vec2 kPictureAt{-160.0f, -420.0f};
constexpr glm::vec2 kSoundSize{160.0f, 160.0f};
constexpr glm::vec2 kSoundAt{200.0f, -420.0f};
constexpr glm::vec2 kFrameSize{760.0f, 1000.0f};
// With a centred pivot on the reference screen, the frame's centre is at (540, 780), so it spans
// 160 to 920 across and 280 to 1280 up. That leaves 80 units to the lower edge of the question
// band at 1360.
constexpr glm::vec2 kFrameAt{0.0f, -180.0f};
constexpr glm::vec2 kFeedbackSize{420.0f, 420.0f};
constexpr glm::vec2 kNextSize{220.0f, 220.0f};
constexpr glm::vec2 kNextAt{-160.0f, 160.0f};
constexpr glm::vec2 kExitSize{150.0f, 150.0f};
constexpr glm::vec2 kExitAt{100.0f, -100.0f};
constexpr glm::vec2 kAgainSize{360.0f, 160.0f};
constexpr glm::vec2 kAgainAt{0.0f, -300.0f};
constexpr int kQuestionFont = 56;
const engine::Color kBand{1.0f, 1.0f, 1.0f, 0.75f};
const engine::Color kFrameColour{1.0f, 1.0f, 1.0f, 0.15f};
const engine::Color kButton{1.0f, 0.8f, 0.25f, 1.0f};
const engine::Color kExitColour{0.95f, 0.45f, 0.4f, 1.0f};
const engine::Color kPanel{0.2f, 0.55f, 0.9f, 0.95f};

}  // namespace

engine::Template GameSceneData::TrackableObjectPlane() {
    return engine::Template("TrackableObjectPlane", [] {
        auto* plane = engine::GameObject::Create("TrackableObjectPlane");
        plane->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::CreatePlane(10.0f, 1));
        // The material is created inside the lambda, so each plane gets its own and colouring one
        // card's plane leaves the others alone.
        plane->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
        // In target space x runs to the right of the card and z up it. The plane is laid at a
        // tenth of its scale, so its markers sit ten times as far out as the printed corners.
        auto marker = [plane](const char* name, float u, float v) {
            auto* object = engine::GameObject::Create(name, plane->Transform());
            // For u = -1 the marker sits 5 card widths to the left; the 0.1 scale set in
            // CardObject::CreateTrackableObjectPlane brings that to half a width, the card's left
            // edge. Changing that scale means changing the factor 5 here as well, or the markers
            // leave the printed corners.
            object->Transform()->SetLocalPosition({5.0f * kCardWidth * u, 0.0f, 5.0f * kCardHeight * v});
            return engine::Handle<engine::Transform>(object->Transform());
        };
        auto* check = plane->AddComponent<CheckImageTargetBounds>();
        // Each marker must go to the handle of its own corner, since BeyondOut tests every corner
        // against different sides of the frame. Swapping two of them would make a card that is
        // fully in view count as outside.
        check->TopLeft_PI = marker("TopLeft", -1.0f, 1.0f);
        check->BottomLeft_PI = marker("BottomLeft", -1.0f, -1.0f);
        check->TopRight_PI = marker("TopRight", 1.0f, 1.0f);
        check->BottomRight_PI = marker("BottomRight", 1.0f, -1.0f);
        return plane;
    });
}

engine::Template GameSceneData::TrackedEffect() {
    return engine::Template("TrackedEffect", [] {
        auto* effect = engine::GameObject::Create("TrackedEffect");
        auto* particles = effect->AddComponent<engine::ParticleSystem>();
        // CardObject::ShowTrackedEffect reads this duration as the effect's lifetime, so it also
        // decides how long the object stays on the card.
        particles->duration = kEffectSeconds;
        particles->playOnAwake = true;
        return effect;
    });
}

void GameSceneData::Build(GameModel::Setting setting, const std::vector<std::string>& dataSets) {
    ar::ArCamera::Create();

    auto* loader =
        engine::GameObject::Create("DynamicDataSetLoader")->AddComponent<ArTrack::DynamicDataSetLoader>();
    // The loader gets its own copy of the names, as the caller's list is a local of the scene
    // callback.
    loader->dataSets = dataSets;

    ui::RectTransform* canvasRect = ui::RectTransform::Create("GameCanvas");
    canvasRect->GameObject()->AddComponent<ui::Canvas>();
    canvasRect->GameObject()->AddComponent<ui::CanvasScaler>()->SetReferenceResolution(kReference);
    canvasRect->GameObject()->AddComponent<media::AudioSource>();

    // The offset of -280 is half the height of 560, so with a centred pivot the band touches the
    // top edge. The question, picture and sound button all fit within those 560 units; the picture
    // ends exactly at the lower edge.
    ui::Image* band =
        GameUi::MakeImage(canvasRect, "Background", kTop, {kReference.x, 560.0f}, {0.0f, -280.0f}, kBand);
    ui::Text* question =
        GameUi::MakeText(canvasRect, "QuestionText", kTop, kQuestionSize, kQuestionAt, kQuestionFont);
    // The view is given this component and not the text itself, in keeping with quiz questions
    // being term keys.
    auto* questionTerm = question->GameObject()->AddComponent<ui::Localize>();
    ui::Image* picture = GameUi::MakeImage(canvasRect, "QuestionImage", kTop, kPictureSize, kPictureAt,
                                           engine::Color::White());
    ui::UIButton* sound = GameUi::MakeButton(canvasRect, "SoundButton", kTop, kSoundSize, kSoundAt, kButton,
                                             GameAssets::LoadSprite("games/sound.png"));
    // CheckImageTargetBounds finds this object by name, so the name must stay equal to its
    // kFrameName. Otherwise Start logs an error and no card is ever reported in or out of bounds.
    GameUi::MakeImage(canvasRect, "Frame", kCentre, kFrameSize, kFrameAt, kFrameColour);
    // Both feedback pictures share the frame's anchor and offset, so they appear centred on the
    // area where the card is held.
    ui::Image* right = GameUi::MakeImage(canvasRect, "RightFeedback", kCentre, kFeedbackSize, kFrameAt,
                                         engine::Color::White(), GameAssets::LoadSprite("games/tick.png"));
    ui::Image* wrong = GameUi::MakeImage(canvasRect, "WrongFeedback", kCentre, kFeedbackSize, kFrameAt,
                                         engine::Color::White(), GameAssets::LoadSprite("games/cross.png"));
    ui::UIButton* next = GameUi::MakeButton(canvasRect, "NextButton", {1.0f, 0.0f}, kNextSize, kNextAt,
                                            kButton, GameAssets::LoadSprite("games/next.png"));
    ui::UIButton* exit =
        GameUi::MakeButton(canvasRect, "ExitButton", {0.0f, 1.0f}, kExitSize, kExitAt, kExitColour);

    auto* view = canvasRect->GameObject()->AddComponent<View::GameView>();
    view->questionText = questionTerm;
    view->questionImage = picture;
    view->soundButton = sound;
    view->nextButton = next;
    view->exitButton = exit;
    view->rightFeedback = right->GetComponent<ui::RectTransform>();
    view->wrongFeedback = wrong->GetComponent<ui::RectTransform>();
    view->background = band;
    view->rightClip = GameAssets::LoadClip("game-right");
    view->wrongClip = GameAssets::LoadClip("game-wrong");

    // The finish view covers the quiz once every level is answered.
    ui::RectTransform* finishRect = ui::RectTransform::Create("FinishView", canvasRect);
    // The stretched root stays active and carries the finish view and its sound; only the child
    // panel below starts hidden.
    finishRect->Stretch();
    auto* finishAudio = finishRect->GameObject()->AddComponent<media::AudioSource>();
    // Without this the finish sound could start as soon as the scene is built.
    finishAudio->SetPlayOnAwake(false);
    finishAudio->SetClip(GameAssets::LoadClip("game-finish"));
    ui::RectTransform* panel = ui::RectTransform::Create("Element", finishRect);
    panel->Stretch();
    panel->GameObject()->AddComponent<ui::Image>()->SetColor(kPanel);
    auto* element = panel->GameObject()->AddComponent<ui::UIView>();
    element->SetStartHidden(true);
    ui::Text* message =
        GameUi::MakeText(panel, "Message", kCentre, kQuestionSize, {0.0f, 200.0f}, kQuestionFont);
    message->GameObject()->AddComponent<ui::Localize>()->SetTerm("game/finish/message");
    ui::UIButton* again = GameUi::MakeButton(panel, "AgainButton", kCentre, kAgainSize, kAgainAt, kButton,
                                             GameAssets::LoadSprite("games/again.png"));
    auto* finish = finishRect->GameObject()->AddComponent<View::FinishView>();
    finish->element = element;
    finish->againButton = again;

    // The templates come from code, so whatever the loaded settings held in these two fields is
    // replaced. This has to happen before the settings are moved into their installer below.
    setting.TrackableObjectPlane = TrackableObjectPlane();
    setting.TrackedEffect = TrackedEffect();
    auto* context = engine::GameObject::Create("SceneContext")->AddComponent<di::SceneContextComponent>();
    auto installer = std::make_unique<GameInstaller>();
    installer->gameView = view;
    installer->finishView = finish;
    installer->dataSetLoader = loader;
    // The pointers must be filled in before this move, after which the local installer is empty.
    context->AddInstaller(std::move(installer));
    auto settings = std::make_unique<GameSettings>();
    settings->Game = std::move(setting);
    context->AddInstaller(std::move(settings));
}

void GameSceneData::Register() {
    engine::SceneManager::RegisterScene(kSceneName, [](engine::Scene&) {
        std::vector<std::string> dataSets;
        // Load returns the settings and fills the data set names through the pointer. Because this
        // runs inside the callback, the file is read when the scene is built and not at
        // registration.
        GameModel::Setting setting = GameSettings::Load(GameSettings::DefaultPath(), &dataSets);
        Build(std::move(setting), dataSets);
    });
}

}  // namespace zorp::Scene::Game
