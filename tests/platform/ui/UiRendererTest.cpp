/*
 * Checks what the UI renderer paints by reading pixels back. The fixture installs a 200 x 100
 * render texture as the back buffer, tests place coloured boxes on one canvas, and running a frame
 * draws them. Pixel coordinates start at the lower left, for boxes and for reading alike. The back
 * buffer and the renderer's switch are shared static state, so a test that changes them has to put
 * them back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/RenderTexture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UiRenderer.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class UiRendererTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The base set-up makes the screen 1000 x 2000, so the size is changed after it and before
        // the canvas exists. It must equal the texture's size for box pixels and texture pixels to
        // agree.
        engine::Screen::SetSize(200, 100);
        screen = std::make_shared<engine::RenderTexture>(200, 100, 0);
        engine::RenderTexture::SetBackBuffer(screen);
        canvas = MakeCanvas();
        Frames(1);
    }
    void TearDown() override {
        // The back buffer is static and would otherwise carry this test's texture into the next
        // one.
        engine::RenderTexture::SetBackBuffer(nullptr);
        UiTest::TearDown();
    }
    ui::Image* Box(const char* name, engine::Rect pixels, engine::Color color) {
        ui::RectTransform* rect = ui::RectTransform::Create(name, canvas->Transform());
        // Anchored to the lower-left corner, so the rectangle's position and size are screen
        // pixels: {50, 50, 50, 50} covers 50 to 100 both ways.
        rect->Place({0, 0}, pixels.Size(), pixels.Position());
        auto* image = rect->GameObject()->AddComponent<ui::Image>();
        image->SetColor(color);
        return image;
    }
    engine::Color32 At(int x, int y) const { return screen->GetTexel(x, y); }

    std::shared_ptr<engine::RenderTexture> screen;
    ui::Canvas* canvas = nullptr;
};

TEST_F(UiRendererTest, ImagesAreDrawnInHierarchyOrderOverACleanScreen) {
    Box("Back", {0, 0, 100, 100}, engine::Color::Red());
    // Created later, so it comes later in the hierarchy and covers the upper-right quarter of the
    // red box; (75, 75) lies in the overlap.
    Box("Front", {50, 50, 50, 50}, engine::Color::Blue());
    Frames(1);
    EXPECT_EQ(At(10, 10), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(At(75, 75), engine::Color32(0, 0, 255, 255));
    EXPECT_EQ(At(150, 50), engine::Color32(0, 0, 0, 255));  // cleared: no camera drew the screen
}

TEST_F(UiRendererTest, SpritesAppearUprightWithTheirMarkedCorner) {
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    // Two texels are stretched over 100 pixels. Point filtering keeps them as flat 50-pixel
    // blocks, so exact colours can be compared.
    texture->SetFilterMode(engine::FilterMode::Point);
    texture->SetPixel(0, 0, engine::Color::Green());  // lower-left
    texture->SetPixel(1, 0, engine::Color::White());
    texture->SetPixel(0, 1, engine::Color::White());
    texture->SetPixel(1, 1, engine::Color::White());
    texture->Apply();
    ui::Image* image = Box("Picture", {0, 0, 100, 100}, engine::Color::White());
    image->SetSprite(engine::Sprite::Create(texture, {0, 0, 2, 2}));
    Frames(1);
    // One green corner detects both flips: upside down it would appear at (10, 90), mirrored at
    // (90, 10).
    EXPECT_EQ(At(10, 10), engine::Color32(0, 255, 0, 255));
    EXPECT_EQ(At(90, 10), engine::Color32(255, 255, 255, 255));
    EXPECT_EQ(At(10, 90), engine::Color32(255, 255, 255, 255));
}

TEST_F(UiRendererTest, HiddenViewsAreNotDrawnAndGroupsFadeWhatTheyHold) {
    ui::Image* hidden = Box("Hidden", {0, 0, 100, 100}, engine::Color::Red());
    hidden->GameObject()->AddComponent<ui::UIView>()->Hide(true);
    ui::Image* faded = Box("Faded", {100, 0, 100, 100}, engine::Color::White());
    faded->GameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    Frames(1);
    EXPECT_EQ(At(50, 50), engine::Color32(0, 0, 0, 255));
    const engine::Color32 half = At(150, 50);
    // White at half opacity over black gives 127.5, hence 128 with a small tolerance for rounding.
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.r, half.b);
}

TEST_F(UiRendererTest, FilledImagesDrawOnlyTheirFilledPart) {
    struct Case {
        ui::Image::FillMethod method;
        int origin;
        float amount;
        glm::ivec2 filled, empty;
    };
    // The box is 100 pixels wide and high, so amounts read as pixels. The second case fills a
    // quarter from the right, x from 75 to 100: 90 is inside and 60 outside. The third fills y
    // from 0 to 30.
    const Case cases[] = {
        {ui::Image::FillMethod::Horizontal, 0, 0.5f, {20, 50}, {80, 50}},
        {ui::Image::FillMethod::Horizontal, 1, 0.25f, {90, 50}, {60, 50}},
        {ui::Image::FillMethod::Vertical, 0, 0.3f, {50, 20}, {50, 40}},
        {ui::Image::FillMethod::Radial360, 2, 0.25f, {70, 70}, {30, 70}},  // from the top, clockwise
    };
    ui::Image* bar = Box("Bar", {0, 0, 100, 100}, engine::Color::White());
    bar->SetType(ui::Image::Type::Filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        bar->SetFillMethod(c.method);
        bar->SetFillOrigin(c.origin);
        bar->SetFillAmount(c.amount);
        Frames(1);
        EXPECT_EQ(At(c.filled.x, c.filled.y), engine::Color32(255, 255, 255, 255));
        EXPECT_EQ(At(c.empty.x, c.empty.y), engine::Color32(0, 0, 0, 255));
    }
}

TEST_F(UiRendererTest, SwitchedOffOrWithoutAScreenBufferNothingIsDrawn) {
    Box("Back", {0, 0, 100, 100}, engine::Color::Red());
    ui::UiRenderer::SetEnabled(false);
    Frames(1);
    // The set-up frame left the texture black. Red here would mean that the disabled renderer had
    // still drawn the box.
    EXPECT_EQ(At(10, 10), engine::Color32(0, 0, 0, 255));  // as the last frame left it
    // Switched on again so that the missing back buffer is the only reason left for drawing
    // nothing, and so that later tests find it enabled.
    ui::UiRenderer::SetEnabled(true);
    engine::RenderTexture::SetBackBuffer(nullptr);
    Frames(1);
    EXPECT_EQ(engine::RenderTexture::BackBuffer(), nullptr);
    // The fixture's own pointer keeps the texture alive after it stops being the back buffer, so
    // it can still be read.
    EXPECT_EQ(At(10, 10), engine::Color32(0, 0, 0, 255));
}

}  // namespace
}  // namespace uitest
