/*
 * Builds the game's overlay in code and registers its parts with a scene's context. Build creates
 * the object tree and returns raw pointers to the components the game needs; Install passes those
 * pointers and the settings on to three installers. The order in which children are created is
 * their stacking order, so lines come first, then the columns and check button, then the result
 * panel, and the close button last. Build therefore has to run before Install, and moving a block
 * inside it changes what covers what.
 */
#include "app/games/link/LinkGameUi.h"

#include <memory>
#include <string>

#include "app/games/GameAssets.h"
#include "app/games/GameUi.h"
#include "app/games/link/LinkGameButton.h"
#include "app/games/link/LinkGameInstaller.h"
#include "app/games/link/LinkGameSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIView.h"

using namespace platform;
using zorp::Games::GameAssets;
using zorp::Games::GameUi;

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kItemSize{260.0f, 260.0f};
// The spacing leaves a gap of 40 between items 260 high. Four of them span 3 * 300 + 260 = 1160,
// which fits the column height of 1220 with 30 to spare at each end.
constexpr float kItemSpacing = 300.0f;
constexpr glm::vec2 kColumnSize{320.0f, 1220.0f};
constexpr float kColumnAbove = 40.0f;
constexpr glm::vec2 kVoiceSize{80.0f, 80.0f};
constexpr glm::vec2 kCheckSize{300.0f, 140.0f};
constexpr glm::vec2 kCheckAt{0.0f, 130.0f};
constexpr glm::vec2 kCloseSize{130.0f, 130.0f};
constexpr glm::vec2 kCloseAt{-90.0f, -90.0f};
constexpr glm::vec2 kResultSize{600.0f, 700.0f};
constexpr glm::vec2 kNextSize{300.0f, 140.0f};
constexpr float kLineThickness = 12.0f;
constexpr int kItemFont = 40;
const engine::Color kPanel{1.0f, 0.97f, 0.88f, 0.96f};
const engine::Color kItem{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kLine{0.9f, 0.35f, 0.2f, 1.0f};
const engine::Color kButton{1.0f, 0.8f, 0.25f, 1.0f};
const engine::Color kClose{0.95f, 0.45f, 0.4f, 1.0f};
const engine::Color kDim{0.0f, 0.0f, 0.0f, 0.45f};

// Here x is a fraction of the parent's width: 0.25 puts the column's anchor at 270 on the 1080
// reference. Only a column built with voice gets the small sound buttons.
LinkGameButtonGroup* MakeColumn(ui::RectTransform* parent, const std::string& name, float x, bool voice) {
    ui::RectTransform* column = ui::RectTransform::Create(name, parent);
    column->Place({x, 0.5f}, kColumnSize, {0.0f, kColumnAbove});
    for (int i = 0; i < LinkGameButtonGroup::kButtons; ++i) {
        ui::RectTransform* item = ui::RectTransform::Create("Item" + std::to_string(i), column);
        // The offsets are 450, 150, -150 and -450, so Item0 is at the top and the column is
        // centred on its middle.
        item->Place(kCentre, kItemSize, {0.0f, (1.5f - static_cast<float>(i)) * kItemSpacing});
        auto* back = item->GameObject()->AddComponent<ui::Image>();
        back->SetColor(kItem);
        auto* toggle = item->GameObject()->AddComponent<ui::Toggle>();
        toggle->SetTargetGraphic(back);
        GameUi::MakeImage(item, "Image", kCentre, kItemSize * 0.7f, {0.0f, 20.0f}, engine::Color::White());
        GameUi::MakeText(item, "Text", {0.5f, 0.0f}, {kItemSize.x, 60.0f}, {0.0f, 30.0f}, kItemFont);
        if (voice) {
            ui::RectTransform* voiceRect = ui::RectTransform::Create("Voice", item);
            voiceRect->Place({0.0f, 1.0f}, kVoiceSize, {30.0f, -30.0f});
            auto* voiceImage = voiceRect->GameObject()->AddComponent<ui::Image>();
            voiceImage->SetColor(kButton);
            voiceImage->SetSprite(GameAssets::LoadSprite("games/sound.png"));
            voiceRect->GameObject()->AddComponent<ui::Button>()->SetTargetGraphic(voiceImage);
        }
        // The button component is added last, when the item's image, toggle and named children
        // already exist; the group likewise follows its four buttons.
        item->GameObject()->AddComponent<LinkGameButton>();
    }
    return column->GameObject()->AddComponent<LinkGameButtonGroup>();
}

}  // namespace

// Both anchors are the same point, so the size delta is the line's real size and DrawLine can set
// the length directly while keeping this height. The central pivot is what lets it place a line by
// its midpoint and rotate it there.
engine::Template LinkGameUi::LineTemplate() {
    return engine::Template("Line", [] {
        ui::RectTransform* line = ui::RectTransform::Create("Line");
        line->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        line->SetPivot({0.5f, 0.5f});
        line->SetSizeDelta({0.0f, kLineThickness});
        auto* image = line->GameObject()->AddComponent<ui::Image>();
        image->SetColor(kLine);
        // Lines cross the space between the columns and must not take taps meant for something
        // else.
        image->SetRaycastTarget(false);
        return line->GameObject();
    });
}

LinkGameUi::Parts LinkGameUi::Build(ui::RectTransform* canvas) {
    Parts parts;
    ui::RectTransform* root = ui::RectTransform::Create("LinkGame", canvas);
    root->Stretch();
    // The view on this same object looks for an AudioSource in its Awake, so adding the source
    // first makes it use this one, with the clip, instead of creating an empty one.
    auto* music = root->GameObject()->AddComponent<media::AudioSource>();
    music->SetPlayOnAwake(false);
    music->SetLoop(true);
    music->SetClip(GameAssets::LoadClip("game-music"));

    ui::RectTransform* panel = ui::RectTransform::Create("Panel", root);
    panel->Stretch();
    panel->GameObject()->AddComponent<ui::Image>()->SetColor(kPanel);
    auto* element = panel->GameObject()->AddComponent<ui::UIView>();
    // The panel holds everything visible, so hiding its view hides the whole game, while the music
    // source and LinkGameView sit on the root above it.
    element->SetStartHidden(true);

    // Lines lie under the buttons; the drawer's origin is the screen's lower-left corner.
    ui::RectTransform* lines = ui::RectTransform::Create("Lines", panel);
    // With zero size and both anchors and pivot at the corner, a child's local position is simply
    // its distance right and up from there, the same space DrawLine expects for its points.
    lines->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    lines->SetPivot({0.0f, 0.0f});
    lines->SetSizeDelta({0.0f, 0.0f});
    lines->SetAnchoredPosition({0.0f, 0.0f});
    parts.lineDrawer = lines->GameObject()->AddComponent<LinkGameLineDrawer>();

    parts.mainGroup = MakeColumn(panel, "MainGroup", 0.25f, true);
    parts.subGroup = MakeColumn(panel, "SubGroup", 0.75f, false);

    ui::UIButton* check = GameUi::MakeButton(panel, "CheckButton", {0.5f, 0.0f}, kCheckSize, kCheckAt,
                                             kButton, GameAssets::LoadSprite("games/tick.png"));
    parts.view = root->GameObject()->AddComponent<LinkGameView>();
    parts.view->element = element;
    parts.view->btnCheck = check;

    // The result panel above the game; only the close button lies above it.
    ui::RectTransform* feedbackRect = ui::RectTransform::Create("Feedback", panel);
    feedbackRect->Stretch();
    feedbackRect->GameObject()->AddComponent<media::AudioSource>()->SetPlayOnAwake(false);
    ui::RectTransform* bgRect = ui::RectTransform::Create("Background", feedbackRect);
    // The dimming image stretches over the whole panel, so the columns and the check button lie
    // beneath it while a result is shown.
    bgRect->Stretch();
    bgRect->GameObject()->AddComponent<ui::Image>()->SetColor(kDim);
    auto* bg = bgRect->GameObject()->AddComponent<ui::UIView>();
    ui::RectTransform* contentsRect = ui::RectTransform::Create("Contents", feedbackRect);
    contentsRect->Place(kCentre, kResultSize);
    contentsRect->GameObject()->AddComponent<ui::Image>()->SetColor(kPanel);
    auto* contents = contentsRect->GameObject()->AddComponent<ui::UIView>();
    ui::Image* right = GameUi::MakeImage(contentsRect, "Right", kCentre, {400.0f, 400.0f}, {0.0f, 80.0f},
                                         engine::Color::White(), GameAssets::LoadSprite("games/tick.png"));
    ui::Image* wrong = GameUi::MakeImage(contentsRect, "Wrong", kCentre, {400.0f, 400.0f}, {0.0f, 80.0f},
                                         engine::Color::White(), GameAssets::LoadSprite("games/cross.png"));
    ui::UIButton* next =
        GameUi::MakeButton(contentsRect, "NextButton", {0.5f, 0.0f}, kNextSize, {0.0f, 110.0f}, kButton,
                           GameAssets::LoadSprite("games/next.png"));
    // At zero scale the next button is invisible until it is scaled up.
    next->Transform()->SetLocalScale(glm::vec3(0.0f));
    parts.feedback = feedbackRect->GameObject()->AddComponent<LinkGameFeedback>();
    parts.feedback->bg = bg;
    parts.feedback->contents = contents;
    parts.feedback->button = next;
    parts.feedback->right = right->GameObject();
    parts.feedback->wrong = wrong->GameObject();
    parts.feedback->rightClip = GameAssets::LoadClip("game-right");
    parts.feedback->wrongClip = GameAssets::LoadClip("game-wrong");

    // Created after the result panel so that the game can still be closed while a result is up.
    // The view subscribes to its buttons once, in Start, so this pointer has to be set by then.
    parts.view->btnClose = GameUi::MakeButton(panel, "CloseButton", {1.0f, 1.0f}, kCloseSize, kCloseAt,
                                              kClose, GameAssets::LoadSprite("games/cross.png"));
    return parts;
}

// The setting is taken by value because it may be completed here and is then moved into its
// installer. A template already present is kept. The context takes ownership of the installers,
// whereas the pointers in parts still refer to components owned by the scene.
void LinkGameUi::Install(di::SceneContextComponent& context, const Parts& parts,
                         LinkGameModel::Setting setting) {
    if (!setting.LinePrefab) setting.LinePrefab = LineTemplate();
    auto bindings = std::make_unique<LinkGameSceneBindings>();
    bindings->feedback = parts.feedback;
    bindings->lineDrawer = parts.lineDrawer;
    bindings->mainGroup = parts.mainGroup;
    bindings->subGroup = parts.subGroup;
    context.AddInstaller(std::move(bindings));
    auto installer = std::make_unique<LinkGameInstaller>();
    installer->linkGameView = parts.view;
    context.AddInstaller(std::move(installer));
    auto settings = std::make_unique<LinkGameSettings>();
    settings->LinkGame = std::move(setting);
    context.AddInstaller(std::move(settings));
}
