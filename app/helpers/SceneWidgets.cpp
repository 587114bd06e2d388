/*
 * Builds UI pieces in code, from a placed rectangle up to a whole book page. The small builders
 * stack: a button is a rectangle with a picture, and the page uses the same rectangle and picture
 * calls for each of its layers. Pictures come through SceneArt, so each one brings a colour to
 * show when its file is absent.
 */
#include "app/helpers/SceneWidgets.h"

#include "app/core/PageIcon.h"
#include "app/helpers/BookPageLayout.h"
#include "app/helpers/SceneArt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIView.h"

namespace zorp::Project::Helper::SceneWidgets {

namespace engine = platform::engine;
namespace ui = platform::ui;

ui::RectTransform* Rect(const std::string& name, engine::Transform* parent, glm::vec2 size,
                        glm::vec2 position, glm::vec2 anchor) {
    ui::RectTransform* rect = ui::RectTransform::Create(name, parent);
    rect->Place(anchor, size, position);
    return rect;
}

ui::Image* Picture(ui::RectTransform* rect, const std::string& art, engine::Color fallback, bool raycast) {
    auto* image = rect->GameObject()->AddComponent<ui::Image>();
    SceneArt::Apply(*image, art, fallback);
    image->SetRaycastTarget(raycast);
    return image;
}

// The picture and the button sit on the same object. The picture becomes the button's target
// graphic and is made a raycast target, so pointer hits on its area can reach the button.
ui::Button* MakeButton(const std::string& name, engine::Transform* parent, glm::vec2 size, glm::vec2 position,
                       const std::string& art, engine::Color fallback, glm::vec2 anchor) {
    ui::RectTransform* rect = Rect(name, parent, size, position, anchor);
    auto* button = rect->GameObject()->AddComponent<ui::Button>();
    button->SetTargetGraphic(Picture(rect, art, fallback, true));
    return button;
}

// The page carries its UIView on the direct child of the container, which is where
// PageStack::Collect looks for pages and renames them. The returned struct gives the caller the
// page and its three layer groups.
BookPage MakeBookPage(const std::string& name, int number, engine::Transform* container, float slideSeconds) {
    using namespace BookPageLayout;
    constexpr engine::Color kPageColor{1.0f, 1.0f, 1.0f, 1.0f};
    constexpr engine::Color kVariantColor{0.75f, 0.9f, 0.75f, 1.0f};
    constexpr engine::Color kTitleColor{0.95f, 0.8f, 0.2f, 1.0f};
    constexpr engine::Color kIconColor{0.3f, 0.75f, 0.35f, 1.0f};
    const std::string n = std::to_string(number);

    BookPage book;
    book.page = Rect(name, container, kPage, {0.0f, 0.0f});
    Picture(book.page, "record/page.png", kPageColor);
    auto* view = book.page->GameObject()->AddComponent<ui::UIView>();
    // Pages start hidden, so one has to be shown explicitly, as PageStack::ShowOnly does. Showing
    // and hiding both move for the same time, so two pages changing places stay in step.
    view->SetStartHidden(true);
    view->ShowBehavior().animation = {.move = true, .duration = slideSeconds};
    view->HideBehavior().animation = {.move = true, .duration = slideSeconds};

    book.backgrounds = Rect("Backgrounds", book.page, kPage, {0.0f, 0.0f});
    // Variants count from 1 in both object and file names: page 3, variant 2 is "Background 2"
    // with record/background/page-3-2.png. Each one is stretched over its group, so the variants
    // lie on top of one another.
    for (int k = 1; k <= kBackgroundVariants; ++k) {
        ui::RectTransform* variant =
            ui::RectTransform::Create("Background " + std::to_string(k), book.backgrounds);
        variant->Stretch();
        Picture(variant, "record/background/page-" + n + "-" + std::to_string(k) + ".png", kVariantColor);
    }
    book.titles = Rect("Titles", book.page, kTitle, {0.0f, kTitleAbove});
    for (int k = 1; k <= kTitleVariants; ++k) {
        ui::RectTransform* variant = ui::RectTransform::Create("Title " + std::to_string(k), book.titles);
        variant->Stretch();
        Picture(variant, "record/title/page-" + n + "-" + std::to_string(k) + ".png", kTitleColor);
    }
    book.icons = Rect("Icons", book.page, kPage, {0.0f, 0.0f});
    // Names and places are paired by index, so kIconPlaces needs an entry for each field name, in
    // the same order. The field name also serves as object name and picture file name; renaming a
    // field means renaming its picture.
    for (std::size_t i = 0; i < Project::SO::PageIcon::FieldNames.size(); ++i) {
        const std::string flag = Project::SO::PageIcon::FieldNames[i];
        Picture(Rect(flag, book.icons, kIcon, kIconPlaces[i]), "record/icon/" + flag + ".png", kIconColor);
    }
    return book;
}

}  // namespace zorp::Project::Helper::SceneWidgets
