/*
 * Builds the Home scene's object tree in code: one canvas with the wheel, needle, language
 * toggles, guide and robot panels under it. Small helpers create a rectangle, add components and
 * return the component, and the Build functions store those pointers in the public fields of the
 * views. The order matters: the views come first, then the navigation graph and HomeView that
 * refer to them, and last the scene context, whose installer carries pointers to the five views.
 * Where an image cannot be loaded a plain colour stands in, so the tree has the same shape with or
 * without art.
 */
#include "app/scenes/home/HomeSceneData.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "app/scenes/home/HomeInstaller.h"
#include "app/scenes/home/HomeSprites.h"
#include "app/scenes/home/HomeView.h"
#include "app/scenes/home/circle/CircleView.h"
#include "app/scenes/home/circle/PointerView.h"
#include "app/scenes/home/guide/GuidePageView.h"
#include "app/scenes/home/lock/LockPanels.h"
#include "app/scenes/home/lock/Stepper.h"
#include "app/scenes/home/robot/RobotView.h"
#include "app/scenes/home/user/ConnectPanel.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"
#include "app/scenes/home/user/UserPanel.h"
#include "app/scenes/home/wheel/IrregularImage.h"
#include "app/scenes/home/wheel/SpinWheel.h"
#include "app/scenes/home/wheel/WheelPresenter.h"
#include "app/scenes/home/wheel/WheelView.h"
#include "platform/di/SceneContextComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphController.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/PointerEventSource.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SoundManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Home {

namespace {

using namespace platform::ui;
using glm::vec2;
using platform::engine::Color;

// Layout, in canvas units of a portrait phone; positions are from the centre of the parent.
constexpr vec2 kReference{1080.0f, 1920.0f};
// The canvas runs from y -960 to 960. The robot covers 600 plus or minus 320, so 280 to 920, and
// every panel row has to fit in that height.
constexpr vec2 kRobotSize{960.0f, 640.0f};
constexpr vec2 kRobotPosition{0.0f, 600.0f};
// The wheel covers y -870 to -10 and the needle 70 to 230, so a larger wheel has 80 units to grow
// into before it meets the needle.
constexpr vec2 kWheelSize{860.0f, 860.0f};
constexpr vec2 kWheelPosition{0.0f, -440.0f};
constexpr vec2 kNeedleSize{160.0f, 160.0f};
constexpr vec2 kNeedlePosition{0.0f, 150.0f};
constexpr vec2 kToggleSize{130.0f, 80.0f};
// Both toggle positions are relative to the canvas; Build turns them into positions inside
// CircleView. Centres 150 apart with a width of 130 leave a gap of 20.
constexpr vec2 kCnTogglePosition{-430.0f, 150.0f};
constexpr vec2 kTwTogglePosition{-280.0f, 150.0f};
constexpr vec2 kGuidePosition{330.0f, 170.0f};
// Covers the page area alone; BuildGuide adds 100 units of height for the button row below it.
constexpr vec2 kGuidePageSize{340.0f, 180.0f};
constexpr vec2 kGuideButtonSize{90.0f, 70.0f};
constexpr vec2 kInputSize{760.0f, 84.0f};
constexpr vec2 kButtonSize{300.0f, 90.0f};
// Three of these at x -230, 0 and 230 reach from -330 to 330, the same outer edges as two
// kButtonSize buttons at -180 and 180.
constexpr vec2 kSmallButtonSize{200.0f, 80.0f};
constexpr vec2 kLineSize{860.0f, 60.0f};
constexpr vec2 kStepperButtonSize{90.0f, 80.0f};
constexpr int kFontSize = 36;
constexpr float kSectorHitAlpha = 0.1f;

const Color kBackground{0.93f, 1.0f, 0.9f, 1.0f};
const Color kInputBackground{1.0f, 1.0f, 1.0f, 1.0f};
// Buttons use this as their fill, and wheel sectors as the fallback when their art cannot be
// loaded.
const Color kButtonColor{1.0f, 0.85f, 0.4f, 1.0f};
const Color kTextColor{0.2f, 0.15f, 0.1f, 1.0f};

// Anchors the rectangle at the middle of its parent, so position is an offset from the parent's
// centre and moves with it. Children that should fill their parent use RectTransform::Create and
// Stretch instead.
RectTransform* Rect(const std::string& name, platform::engine::Transform* parent, vec2 size, vec2 position) {
    RectTransform* rect = RectTransform::Create(name, parent);
    rect->Place({0.5f, 0.5f}, size, position);
    return rect;
}

// Adds the image that gives a rectangle its look. The fallback colour is applied only when
// HomeSprites returns null; a loaded sprite keeps the image's own default colour, so the art is
// not tinted.
Image* Art(RectTransform* rect, const std::string& art, const Color& fallback) {
    auto* image = rect->GameObject()->AddComponent<Image>();
    if (auto sprite = HomeSprites::Get(art)) {
        image->SetSprite(sprite);
    } else {
        image->SetColor(fallback);
    }
    return image;
}

// Adds centred text to an existing rectangle. With a term, a Localize component supplies the
// words; with an empty term none is added and the text is left for other code to fill.
Text* Label(RectTransform* rect, const std::string& term = {}) {
    auto* text = rect->GameObject()->AddComponent<Text>();
    text->SetFontSize(kFontSize);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(kTextColor);
    // Labels lie on top of buttons, toggles and inputs, so they must not catch the pointer or the
    // control underneath would miss the click.
    text->SetRaycastTarget(false);
    if (!term.empty()) rect->GameObject()->AddComponent<Localize>()->SetTerm(term);
    return text;
}

// Makes a full-width text row, so only its height in the panel has to be chosen. At 860 wide it
// leaves 50 units on each side of the 960-wide robot area.
Text* Line(const std::string& name, platform::engine::Transform* parent, float y,
           const std::string& term = {}) {
    return Label(Rect(name, parent, kLineSize, {0.0f, y}), term);
}

// Puts the image and the button on the same object, with the caption on a stretched child. The
// image is what the pointer hits, because Label turns that off for the text.
Button* MakeButton(const std::string& name, platform::engine::Transform* parent, vec2 size, vec2 position,
                   const std::string& term) {
    RectTransform* rect = Rect(name, parent, size, position);
    Image* image = rect->GameObject()->AddComponent<Image>();
    image->SetColor(kButtonColor);
    auto* button = rect->GameObject()->AddComponent<Button>();
    button->SetTargetGraphic(image);
    RectTransform* labelRect = RectTransform::Create("Label", rect);
    labelRect->Stretch();
    Label(labelRect, term);
    return button;
}

// Builds a white field centred at height y. The text component has no term, since a translation
// would compete with what the user types. A limit other than 0 is passed only by LockInput;
// account and login password fields keep the default.
InputField* MakeInput(const std::string& name, platform::engine::Transform* parent, float y,
                      InputField::ContentType type, int limit = 0) {
    RectTransform* rect = Rect(name, parent, kInputSize, {0.0f, y});
    rect->GameObject()->AddComponent<Image>()->SetColor(kInputBackground);
    auto* input = rect->GameObject()->AddComponent<InputField>();
    input->SetContentType(type);
    input->SetCharacterLimit(limit);
    RectTransform* textRect = RectTransform::Create("Text", rect);
    textRect->Stretch();
    input->SetTextComponent(Label(textRect));
    return input;
}

// Gives every lock password field the same Pin type and length of 4, so the first, input and
// modify panels accept the same form of password.
InputField* LockInput(const std::string& name, platform::engine::Transform* parent, float y) {
    return MakeInput(name, parent, y, InputField::ContentType::Pin, HomeSceneData::kLockPasswordLength);
}

// Layers three things on one spot: the background, the checkmark over it and the caption on top.
// The toggle is told which graphic is its target and which is its check, and joins the group last,
// once both are in place.
Toggle* MakeToggle(const std::string& name, platform::engine::Transform* parent, vec2 position,
                   ToggleGroup* group, const std::string& term) {
    RectTransform* rect = Rect(name, parent, kToggleSize, position);
    Image* background = Art(rect, "toggle-off", {0.75f, 0.75f, 0.75f, 1.0f});
    auto* toggle = rect->GameObject()->AddComponent<Toggle>();
    toggle->SetTargetGraphic(background);
    RectTransform* checkRect = RectTransform::Create("Checkmark", rect);
    checkRect->Stretch();
    Image* check = Art(checkRect, "toggle-on", {0.4f, 0.73f, 0.42f, 1.0f});
    // The checkmark covers the whole background, which is the toggle's target graphic, so it has
    // to let the pointer through.
    check->SetRaycastTarget(false);
    toggle->SetCheckGraphic(check);
    RectTransform* labelRect = RectTransform::Create("Label", rect);
    labelRect->Stretch();
    Label(labelRect, term);
    toggle->SetGroup(group);
    return toggle;
}

// A panel's object: stretched over its host, with the panel background when `framed`.
template <class P>
P* MakePanel(const std::string& name, platform::engine::Transform* parent, bool framed) {
    // Stretching makes every panel as large as its host. Panels with the same host therefore lie
    // exactly on top of each other, and no visibility is set while they are built.
    RectTransform* rect = RectTransform::Create(name, parent);
    rect->Stretch();
    // Unframed panels are bare hosts: UserPanel and LockPanel draw nothing themselves, and the
    // frame comes from the panels inside them.
    if (framed) Art(rect, "panel", {1.0f, 1.0f, 1.0f, 1.0f});
    return rect->GameObject()->AddComponent<P>();
}

// Lays out minus, value and plus in one row. The buttons are 90 wide at -120 and 120, so they end
// at -75 and 75, and the 140-wide value between them reaches from -70 to 70.
Lock::Stepper* MakeStepper(const std::string& name, platform::engine::Transform* parent, float y) {
    RectTransform* rect = Rect(name, parent, {kLineSize.x, kStepperButtonSize.y}, {0.0f, y});
    auto* stepper = rect->GameObject()->AddComponent<Lock::Stepper>();
    stepper->decrementButton =
        MakeButton("Decrement", rect, kStepperButtonSize, {-120.0f, 0.0f}, "home/lock/minus");
    stepper->incrementButton =
        MakeButton("Increment", rect, kStepperButtonSize, {120.0f, 0.0f}, "home/lock/plus");
    // The value has no term because it is a number that changes, not a phrase to translate.
    stepper->displayText = Label(Rect("Value", rect, {140.0f, kStepperButtonSize.y}, {0.0f, 0.0f}));
    return stepper;
}

// Creates the login, connect and detail panels under one unframed UserPanel and then links them to
// it. The three share the same area, so their rows are placed independently of each other.
User::View::UserPanel* BuildUserPanel(platform::engine::Transform* robot) {
    using namespace User::View;
    auto* user = MakePanel<UserPanel>("UserPanel", robot, false);

    auto* login = MakePanel<LoginPanel>("LoginPanel", user->Transform(), true);
    login->hintText = Line("HintText", login->Transform(), 250.0f, "home/login/hint");
    login->accountInput =
        MakeInput("AccountInput", login->Transform(), 150.0f, InputField::ContentType::Standard);
    login->passwordInput =
        MakeInput("PasswordInput", login->Transform(), 40.0f, InputField::ContentType::Password);
    login->loginButton =
        MakeButton("LoginButton", login->Transform(), kButtonSize, {-180.0f, -90.0f}, "home/login/login");
    login->guestButton =
        MakeButton("GuestButton", login->Transform(), kButtonSize, {180.0f, -90.0f}, "home/login/guest");
    // Message rows are created without a term throughout, so no Localize component owns their text
    // and a panel can put any message there or empty it.
    login->messageText = Line("MessageText", login->Transform(), -200.0f);

    auto* connect = MakePanel<ConnectPanel>("ConnectPanel", user->Transform(), true);
    connect->hintText = Line("HintText", connect->Transform(), 60.0f, "home/connect/hint");
    connect->messageText = Line("MessageText", connect->Transform(), -40.0f);

    auto* detail = MakePanel<DetailPanel>("DetailPanel", user->Transform(), true);
    detail->hintText = Line("HintText", detail->Transform(), 270.0f, "home/detail/hint");
    // The five account rows are 60 tall and 60 apart, from 200 down to -40, so they touch without
    // overlapping. Another row would push the buttons at -140 down.
    detail->accountText = Line("AccountText", detail->Transform(), 200.0f);
    detail->nicknameText = Line("NicknameText", detail->Transform(), 140.0f);
    detail->levelText = Line("LevelText", detail->Transform(), 80.0f);
    detail->serialText = Line("SerialText", detail->Transform(), 20.0f);
    detail->expirationText = Line("ExpirationText", detail->Transform(), -40.0f);
    detail->logoutButton = MakeButton("LogoutButton", detail->Transform(), kButtonSize, {-180.0f, -140.0f},
                                      "home/detail/logout");
    detail->lockButton =
        MakeButton("LockButton", detail->Transform(), kButtonSize, {180.0f, -140.0f}, "home/detail/lock");
    detail->messageText = Line("MessageText", detail->Transform(), -240.0f);

    // The links are set only after each child has its own fields filled, so the UserPanel never
    // refers to a half-built panel.
    user->loginPanel = login;
    user->connectPanel = connect;
    user->detailPanel = detail;
    return user;
}

// Creates the six parental-lock panels over the same area and links them to one LockPanel. Field
// names say where a button leads or what it does, while the captions can differ: a detailButton
// reads "back" here and "close" in the forget panel.
Lock::View::LockPanel* BuildLockPanel(platform::engine::Transform* robot) {
    using namespace Lock::View;
    auto* lock = MakePanel<LockPanel>("LockPanel", robot, false);

    auto* first = MakePanel<FirstPanel>("FirstPanel", lock->Transform(), true);
    first->hintText = Line("HintText", first->Transform(), 250.0f, "home/lock/first-hint");
    first->newPasswordInput = LockInput("NewPasswordInput", first->Transform(), 150.0f);
    first->againPasswordInput = LockInput("AgainPasswordInput", first->Transform(), 40.0f);
    first->detailButton =
        MakeButton("DetailButton", first->Transform(), kButtonSize, {-180.0f, -90.0f}, "home/lock/back");
    first->settingButton =
        MakeButton("SettingButton", first->Transform(), kButtonSize, {180.0f, -90.0f}, "home/lock/ok");
    first->messageText = Line("MessageText", first->Transform(), -200.0f);

    auto* input = MakePanel<InputPanel>("InputPanel", lock->Transform(), true);
    input->hintText = Line("HintText", input->Transform(), 250.0f, "home/lock/input-hint");
    input->passwordInput = LockInput("PasswordInput", input->Transform(), 150.0f);
    // Four buttons form two rows, at 30 and -90. With a height of 90 they leave 30 units between
    // the rows.
    input->submitButton =
        MakeButton("SubmitButton", input->Transform(), kButtonSize, {180.0f, 30.0f}, "home/lock/ok");
    input->detailButton =
        MakeButton("DetailButton", input->Transform(), kButtonSize, {-180.0f, 30.0f}, "home/lock/back");
    input->forgetButton =
        MakeButton("ForgetButton", input->Transform(), kButtonSize, {-180.0f, -90.0f}, "home/lock/forget");
    input->modifyButton =
        MakeButton("ModifyButton", input->Transform(), kButtonSize, {180.0f, -90.0f}, "home/lock/modify");
    input->messageText = Line("MessageText", input->Transform(), -200.0f);

    auto* forget = MakePanel<ForgetPanel>("ForgetPanel", lock->Transform(), true);
    forget->hintText = Line("HintText", forget->Transform(), 250.0f, "home/lock/forget-hint");
    // This panel asks for the account and its password, not for the lock digits, so it uses plain
    // MakeInput fields without the limit of 4.
    forget->accountInput =
        MakeInput("AccountInput", forget->Transform(), 150.0f, InputField::ContentType::Standard);
    forget->passwordInput =
        MakeInput("PasswordInput", forget->Transform(), 40.0f, InputField::ContentType::Password);
    forget->submitButton =
        MakeButton("SubmitButton", forget->Transform(), kSmallButtonSize, {230.0f, -90.0f}, "home/lock/ok");
    forget->backButton =
        MakeButton("BackButton", forget->Transform(), kSmallButtonSize, {0.0f, -90.0f}, "home/lock/back");
    forget->detailButton = MakeButton("DetailButton", forget->Transform(), kSmallButtonSize,
                                      {-230.0f, -90.0f}, "home/lock/close");
    forget->messageText = Line("MessageText", forget->Transform(), -200.0f);

    auto* modify = MakePanel<ModifyPanel>("ModifyPanel", lock->Transform(), true);
    // This hint, like the one in the retrieve panel, gets no term, so its text is not fixed by the
    // layout.
    modify->hintText = Line("HintText", modify->Transform(), 270.0f);
    // Three fields have to fit here, so they are 95 apart instead of 110. At 84 tall that leaves
    // 11 units between them.
    modify->oldPasswordInput = LockInput("OldPasswordInput", modify->Transform(), 190.0f);
    modify->newPasswordInput = LockInput("NewPasswordInput", modify->Transform(), 95.0f);
    modify->againPasswordInput = LockInput("AgainPasswordInput", modify->Transform(), 0.0f);
    modify->submitButton =
        MakeButton("SubmitButton", modify->Transform(), kSmallButtonSize, {230.0f, -110.0f}, "home/lock/ok");
    modify->forgetButton = MakeButton("ForgetButton", modify->Transform(), kSmallButtonSize, {0.0f, -110.0f},
                                      "home/lock/forget");
    modify->detailButton = MakeButton("DetailButton", modify->Transform(), kSmallButtonSize,
                                      {-230.0f, -110.0f}, "home/lock/back");
    modify->messageText = Line("MessageText", modify->Transform(), -220.0f);

    auto* retrieve = MakePanel<RetrievePanel>("RetrievePanel", lock->Transform(), true);
    retrieve->hintText = Line("HintText", retrieve->Transform(), 200.0f);
    // The row is made without a term on purpose: the parameter manager has to be on the object
    // before Localize gets a term whose phrase takes parameters. Passing the term to Line would
    // add Localize first.
    retrieve->passwordText = Line("PasswordText", retrieve->Transform(), 80.0f);
    retrieve->passwordText->GameObject()->AddComponent<LocalizationParamsManager>();
    retrieve->passwordText->GameObject()->AddComponent<Localize>()->SetTerm("lock/retrieve/password");
    retrieve->settingButton =
        MakeButton("SettingButton", retrieve->Transform(), kButtonSize, {0.0f, -80.0f}, "home/lock/ok");
    retrieve->messageText = Line("MessageText", retrieve->Transform(), -200.0f);

    auto* setting = MakePanel<SettingPanel>("SettingPanel", lock->Transform(), true);
    setting->hintText = Line("HintText", setting->Transform(), 270.0f, "home/lock/setting-hint");
    RectTransform* switches =
        Rect("Switches", setting->Transform(), {kLineSize.x, kToggleSize.y}, {0.0f, 180.0f});
    auto* group = switches->GameObject()->AddComponent<ToggleGroup>();
    // One of the two toggles must stay on, so the lock setting is always either on or off and
    // clicking the active toggle cannot clear both.
    group->SetAllowSwitchOff(false);
    setting->onToggle = MakeToggle("OnToggle", switches, {-90.0f, 0.0f}, group, "home/lock/on");
    setting->offToggle = MakeToggle("OffToggle", switches, {90.0f, 0.0f}, group, "home/lock/off");
    // The captions above the steppers keep their fixed phrase, so no panel field refers to them.
    Line("UseMinutesLabel", setting->Transform(), 100.0f, "home/lock/use-minutes");
    setting->useMinutesStepper = MakeStepper("UseMinutesStepper", setting->Transform(), 40.0f);
    Line("LockMinutesLabel", setting->Transform(), -40.0f, "home/lock/lock-minutes");
    setting->lockMinutesStepper = MakeStepper("LockMinutesStepper", setting->Transform(), -100.0f);
    setting->saveButton =
        MakeButton("SaveButton", setting->Transform(), kButtonSize, {0.0f, -210.0f}, "home/lock/save");
    // This is the lowest row of any panel: centred at -280 and 60 tall, it ends at -310, just
    // inside the robot area's edge at -320.
    setting->messageText = Line("MessageText", setting->Transform(), -280.0f);

    lock->firstPanel = first;
    lock->inputPanel = input;
    lock->modifyPanel = modify;
    lock->forgetPanel = forget;
    lock->retrievePanel = retrieve;
    lock->settingPanel = setting;
    return lock;
}

// Splits the wheel into a fixed outer object with the view and an inner "Wheel" object with the
// base art, the pointer source and SpinWheel. The sectors are children of the inner object, so
// they follow its transform when it turns.
Wheel::WheelView* BuildWheel(platform::engine::Transform* canvas) {
    RectTransform* viewRect = Rect("WheelView", canvas, kWheelSize, kWheelPosition);
    auto* view = viewRect->GameObject()->AddComponent<Wheel::WheelView>();
    RectTransform* wheelRect = RectTransform::Create("Wheel", viewRect);
    wheelRect->Stretch();
    Art(wheelRect, "wheel-base", {1.0f, 0.97f, 0.88f, 1.0f});
    wheelRect->GameObject()->AddComponent<PointerEventSource>();
    wheelRect->GameObject()->AddComponent<Wheel::SpinWheel>();
    // One sector per scene, clockwise from the top; each sector's art is clear outside its slice.
    struct Sector {
        const char* object;
        const char* art;
        platform::engine::Handle<Button> Wheel::WheelView::*field;
    };
    // Each row pairs an object and its art with the view field that receives the button;
    // "Wheel-Story" for example fills readButton. A new sector needs a row here and a
    // Handle<Button> field in WheelView.
    const Sector sectors[] = {
        {"Wheel-Show", "wheel-show", &Wheel::WheelView::showButton},
        {"Wheel-Story", "wheel-story", &Wheel::WheelView::readButton},
        {"Wheel-Record", "wheel-record", &Wheel::WheelView::recordButton},
        {"Wheel-Game", "wheel-game", &Wheel::WheelView::gameButton},
        {"Wheel-Cloud", "wheel-cloud", &Wheel::WheelView::cloudButton},
    };
    for (const Sector& sector : sectors) {
        RectTransform* rect = RectTransform::Create(sector.object, wheelRect);
        // Every sector fills the whole wheel, so the art needs no placing of its own, but the five
        // rectangles coincide and cannot tell one sector from another.
        rect->Stretch();
        Image* image = Art(rect, sector.art, kButtonColor);
        auto* button = rect->GameObject()->AddComponent<Button>();
        button->SetTargetGraphic(image);
        // The image's alpha therefore decides which sector is hit, with 0.1 as the cut-off.
        rect->GameObject()->AddComponent<Wheel::IrregularImage>()->value = kSectorHitAlpha;
        view->*(sector.field) = button;
    }
    return view;
}

// Builds the pages in a container and, below it, the previous button, page label and next button.
// The view gets the container, not the single pages.
Guide::GuidePageView* BuildGuide(platform::engine::Transform* canvas) {
    RectTransform* guideRect =
        Rect("GuidePageView", canvas, {kGuidePageSize.x, kGuidePageSize.y + 100.0f}, kGuidePosition);
    auto* guide = guideRect->GameObject()->AddComponent<Guide::GuidePageView>();
    // The guide is 180 + 100 = 280 tall, so it reaches from -140 to 140. Raising the 180-tall page
    // area by 50 makes it end at 140 and leaves the bottom 100 units, centred at -90, for the
    // buttons.
    RectTransform* container = Rect("Pages", guideRect, kGuidePageSize, {0.0f, 50.0f});
    // Pages count from 1 because the number is part of both the object name and the term: page 2
    // is "Guide-P2" with "home/guide/page-2". Raising kGuidePages needs a phrase for each added
    // page.
    for (int page = 1; page <= HomeSceneData::kGuidePages; ++page) {
        const std::string id = "P" + std::to_string(page);
        RectTransform* pageRect = RectTransform::Create("Guide-" + id, container);
        pageRect->Stretch();
        Art(pageRect, "panel", {1.0f, 1.0f, 1.0f, 1.0f})->SetRaycastTarget(false);
        auto* view = pageRect->GameObject()->AddComponent<UIView>();
        view->ShowBehavior().animation.move = true;
        view->HideBehavior().animation.move = true;
        RectTransform* textRect = RectTransform::Create("Text", pageRect);
        textRect->Stretch();
        Label(textRect, "home/guide/page-" + std::to_string(page));
    }
    guide->pageContainer = container;
    guide->previousButton =
        MakeButton("PreviousButton", guideRect, kGuideButtonSize, {-125.0f, -90.0f}, "home/guide/previous");
    guide->nextButton =
        MakeButton("NextButton", guideRect, kGuideButtonSize, {125.0f, -90.0f}, "home/guide/next");
    RectTransform* labelRect = Rect("PageLabel", guideRect, {150.0f, kGuideButtonSize.y}, {0.0f, -90.0f});
    auto* params = labelRect->GameObject()->AddComponent<LocalizationParamsManager>();
    // Both parameters are set before Label adds Localize with the page-text term, so the phrase
    // has its values from the start: page 1 of 3.
    params->SetParameterValue(Guide::GuidePageView::kCurrentPageParameter, "1", false);
    params->SetParameterValue(Guide::GuidePageView::kTotalPagesParameter,
                              std::to_string(HomeSceneData::kGuidePages), false);
    guide->pageLabel = Label(labelRect, "home/guide/page-text");
    guide->paramsManagers = params;
    return guide;
}

}  // namespace

// Passes Build as a plain function pointer, so no HomeSceneData object is needed and nothing is
// created until the scene is built.
void HomeSceneData::Register() {
    platform::engine::SceneManager::RegisterScene(kSceneName, &HomeSceneData::Build);
}

void HomeSceneData::Build(platform::engine::Scene&) {
    // The home music is part of the sound data; a loop reset forgets it, so it is made sure of here.
    if (!SoundManager::HasSound(Wheel::WheelPresenter::kMusicDatabase, Wheel::WheelPresenter::kMusicSound)) {
        // Runs only when the sound is absent, so opening the scene again does not add a second
        // entry.
        SoundManager::AddSound(Wheel::WheelPresenter::kMusicDatabase, Wheel::WheelPresenter::kMusicSound,
                               0.0f, true);
    }

    RectTransform* canvasRect = RectTransform::Create("HomeCanvas");
    canvasRect->GameObject()->AddComponent<Canvas>();
    auto* scaler = canvasRect->GameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReference);
    // Weighs width and height equally when the screen's shape differs from 1080 by 1920.
    scaler->SetMatchWidthOrHeight(0.5f);
    // Comes first among the canvas's children, as the backdrop for everything created after it.
    RectTransform* background = RectTransform::Create("Background", canvasRect);
    background->Stretch();
    background->GameObject()->AddComponent<Image>()->SetColor(kBackground);

    Wheel::WheelView* wheelView = BuildWheel(canvasRect);

    RectTransform* needleRect = Rect("Needle", canvasRect, kNeedleSize, kNeedlePosition);
    Art(needleRect, "needle", {0.83f, 0.18f, 0.18f, 1.0f})->SetRaycastTarget(false);
    auto* pointer = needleRect->GameObject()->AddComponent<Circle::PointerView>();

    // Centres the language toggles' parent at x -355, midway between -430 and -280.
    RectTransform* circleRect =
        Rect("CircleView", canvasRect, {400.0f, kToggleSize.y}, {-355.0f, kCnTogglePosition.y});
    auto* circle = circleRect->GameObject()->AddComponent<Circle::CircleView>();
    auto* languages = circleRect->GameObject()->AddComponent<ToggleGroup>();
    languages->SetAllowSwitchOff(false);
    // Subtracting the parent's position turns canvas positions into local ones: -430 + 355 = -75
    // here and -280 + 355 = 75 below, both at height 0. If CircleView moves, the same offset must
    // change in all three places.
    circle->cnToggle =
        MakeToggle("CnToggle", circleRect, kCnTogglePosition - vec2{-355.0f, kCnTogglePosition.y}, languages,
                   "home/language/cn");
    circle->twToggle =
        MakeToggle("TwToggle", circleRect, kTwTogglePosition - vec2{-355.0f, kTwTogglePosition.y}, languages,
                   "home/language/tw");

    Guide::GuidePageView* guide = BuildGuide(canvasRect);

    RectTransform* robotRect = Rect("RobotView", canvasRect, kRobotSize, kRobotPosition);
    auto* robot = robotRect->GameObject()->AddComponent<Robot::RobotView>();
    // Both hosts fill the same robot rectangle, so the account and lock panels take each other's
    // place on screen.
    robot->userPanel = BuildUserPanel(robotRect);
    robot->lockPanel = BuildLockPanel(robotRect);

    // The navigation graph: "NotLogin" points the needle at the login, the guest's "ShipOpen" at the guide.
    auto* graph = canvasRect->GameObject()->AddComponent<GraphController>();
    graph->SetControllerName("HomeGraph");
    // The callbacks below outlive this function, so they copy a handle and test it before each use
    // instead of keeping the raw pointer.
    platform::engine::Handle<Circle::PointerView> needle = pointer;
    graph->AddNode("Home", [needle] {
        if (needle) needle->SetPointerToNone();
    });
    graph->AddNode("Login", [needle] {
        if (needle) needle->SetPointerToLogin();
    });
    graph->AddNode("ShipOpen", [needle] {
        if (needle) needle->SetPointerToGuide();
    });
    // Works from any node. HomePresenter's timer calls HomeView, which sends this event; the graph
    // then enters "Login" and the needle turns to the login. The shared constant keeps sender and
    // graph on the same name.
    graph->AddTransition(GraphController::kAnyNode, HomeView::kNotLoginEvent, "Login");
    // The scene starts with the needle pointing at nothing until an event or a click moves it.
    graph->SetStartNode("Home");
    auto* homeView = canvasRect->GameObject()->AddComponent<HomeView>();
    homeView->homeGraphController = graph;
    homeView->pointerView = pointer;
    if (circle->cnToggle) {
        circle->cnToggle->OnClickedOn().Subscribe([needle] {
            if (needle) needle->SetPointerToLanguage();
        });
    }

    // The context is created after all views, because its installer hands out pointers to them.
    auto* context = platform::engine::GameObject::Create("SceneContext")
                        ->AddComponent<platform::di::SceneContextComponent>();
    auto installer = std::make_unique<HomeInstaller>();
    installer->homeView = homeView;
    installer->wheelView = wheelView;
    installer->circleView = circle;
    installer->guidePageView = guide;
    installer->robotView = robot;
    // Ownership moves to the context here, so the installer's fields must be filled before this
    // line; afterwards the local pointer is null.
    context->AddInstaller(std::move(installer));
    context->AddInstaller(std::make_unique<HomeSettingsInstaller>());
}

}  // namespace zorp::Scene::Home
