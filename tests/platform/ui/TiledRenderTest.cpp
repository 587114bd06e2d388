/*
 * Checks that splitting the screen among worker threads does not change a single pixel. Each test
 * hands a scene-building function to ExpectSameOnAllThreads, which has Render build and draw it
 * twice, first on one thread and then on all, and compares the two copies of the back buffer. The
 * thread count, frame loop, screen and font library are global, so Render starts afresh each time
 * and TearDown puts the thread setting back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/ThreadPool.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/ui/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "tests/platform/engine/RenderFixture.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

using rendertest::MakeMeshObject;
using rendertest::PatternTexture;
using rendertest::TexturedMaterial;

// Renders the same scene on one thread and on all, frame for frame: the screens must be equal to
// the bit. The screen's odd height splits into uneven bands.
class TiledRenderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Screen::SetSize(360, 643);
        ui::FontLibrary::Get().Reset();
        platform::async::ThreadPool::Get();  // the renderer's workers
    }
    void TearDown() override {
        // Zero stands for all available threads, and the setting would otherwise carry over into
        // other tests.
        engine::DrawList::SetThreads(0);
        engine::RenderTexture::SetBackBuffer(nullptr);
        ui::FontLibrary::Get().Reset();
        UiTest::TearDown();
    }

    engine::Camera* ScreenCamera(bool perspective) {
        engine::GameObject* eye = engine::GameObject::Create("Camera");
        eye->Transform()->SetPosition({0.0f, 0.0f, -3.0f});
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->SetOrthographic(!perspective);
        camera->SetOrthographicSize(1.0f);
        // ExpectSameOnAllThreads counts pixels that differ from this colour as drawn, so the two
        // places must stay the same.
        camera->SetBackgroundColor(engine::Color(0.1f, 0.2f, 0.3f));
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        return camera;
    }

    // The screen after `frames` frames with `threads` threads, the scene built afresh by `build`.
    std::vector<engine::Color32> Render(const std::function<void()>& build, int threads, int frames = 2) {
        // Clears away the previous run's scene, so that both runs start from the same state and
        // not from each other's leftovers.
        engine::FrameLoop::Get().Reset();
        engine::Screen::SetSize(360, 643);
        engine::DrawList::SetThreads(threads);
        build();
        Frames(frames);
        const auto screen = engine::RenderTexture::BackBuffer();
        // A missing back buffer is reported here, and the empty result then stops the comparison
        // in the caller.
        EXPECT_TRUE(screen);
        if (!screen) return {};
        // Copies the pixels, because the next run draws anew.
        return {screen->Pixels().begin(), screen->Pixels().end()};
    }

    void ExpectSameOnAllThreads(const std::function<void()>& build) {
        // With a single thread both runs would take the same path and the comparison would prove
        // nothing.
        ASSERT_GT(engine::DrawList::Threads(), 1) << "no workers to split the screen over";
        const auto one = Render(build, 1);
        const auto all = Render(build, 0);
        ASSERT_EQ(one.size(), all.size());
        ASSERT_FALSE(one.empty());
        // Starts past the last index, so that the first difference found is always smaller.
        std::size_t different = 0, first = one.size();
        for (std::size_t i = 0; i < one.size(); ++i) {
            if (!(one[i] == all[i])) {
                ++different;
                first = std::min(first, i);
            }
        }
        // Pixels are stored row by row, 360 to a row: index 725 is x 5, y 2.
        EXPECT_EQ(different, 0u) << "first at x " << first % 360 << ", y " << first / 360;
        // And the scene drew something besides the clear colour.
        std::size_t drawn = 0;
        for (const auto& p : one) drawn += !(p == engine::Color32::From(engine::Color(0.1f, 0.2f, 0.3f)));
        // The screen has 360 x 643 = 231480 pixels, so more than 11574 must differ from the clear
        // colour.
        EXPECT_GT(drawn, one.size() / 20);
    }
};

TEST_F(TiledRenderTest, SpritesWithAlpha) {
    // The function runs once per thread setting, so it has to create the whole scene itself,
    // camera included.
    ExpectSameOnAllThreads([this] {
        ScreenCamera(false);
        MakeMeshObject("Back", engine::Mesh::CreateQuad(), TexturedMaterial(PatternTexture(64, 48)))
            ->Transform()
            ->SetLocalScale({1.5f, 1.8f, 1.0f});
        // Alpha rises from 0 to 248 along y and green does the same along x, so blending gives
        // many different values that would show an error.
        auto texture = rendertest::MakeTexture(32, 32, [](int x, int y) {
            return engine::Color32(255, static_cast<std::uint8_t>(x * 8), 40,
                                   static_cast<std::uint8_t>(y * 8));
        });
        // The sprites are 32 / 40 = 0.8 units wide and lie 0.35 apart, so they overlap. Each is
        // nearer to the camera and turned 17 degrees further than the one before, which makes the
        // result depend on the blending order.
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* sprite = engine::GameObject::Create("Sprite");
            sprite->Transform()->SetPosition({-0.4f + 0.35f * i, 0.2f * i - 0.3f, -0.1f * (i + 1)});
            sprite->Transform()->SetEulerAngles({0.0f, 0.0f, 17.0f * i});
            sprite->AddComponent<engine::SpriteRenderer>()->SetSprite(
                engine::Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 40.0f));
        }
    });
}

TEST_F(TiledRenderTest, DepthAndPerspective) {
    ExpectSameOnAllThreads([this] {
        ScreenCamera(true);
        auto a = MakeMeshObject("A", engine::Mesh::CreatePlane(2.0f, 12),
                                TexturedMaterial(PatternTexture(40, 40)));
        // Differently tilted planes close to each other leave it to the depth test which one shows
        // at a pixel.
        a->Transform()->SetEulerAngles({-60.0f, 20.0f, 0.0f});
        auto b =
            MakeMeshObject("B", engine::Mesh::CreatePlane(2.0f, 7), TexturedMaterial(PatternTexture(16, 16)));
        b->Transform()->SetEulerAngles({-100.0f, -30.0f, 10.0f});
        b->Transform()->SetPosition({0.2f, 0.1f, 0.3f});
        // Reaching behind the camera: clipped at the near plane.
        auto c =
            MakeMeshObject("C", engine::Mesh::CreatePlane(20.0f, 3), TexturedMaterial(PatternTexture(8, 8)));
        c->Transform()->SetPosition({0.0f, -0.8f, 0.0f});
    });
}

TEST_F(TiledRenderTest, UiImagesTextsAndAField) {
    ExpectSameOnAllThreads([this] {
        ScreenCamera(false);
        MakeMeshObject("Back", engine::Mesh::CreateQuad(), TexturedMaterial(PatternTexture(64, 48)))
            ->Transform()
            ->SetLocalScale({1.2f, 2.0f, 1.0f});
        ui::Canvas* canvas = MakeCanvas();
        ui::Image* panel = Make("Panel", canvas->Transform(), {180, 300}, {300, 400});
        // Partly transparent, so the panel has to blend with the 3D scene drawn behind it.
        panel->SetColor({1.0f, 1.0f, 1.0f, 0.6f});
        auto* title = Make<ui::Text>("Title", canvas->Transform(), {180, 560}, {320, 120});
        title->SetText("你好，世界！<color=#ff8800>彩色</color> and words that wrap");
        title->SetFontSize(34);
        title->SetAlignment(ui::TextAnchor::MiddleCenter);
        title->SetColor({0.1f, 0.1f, 0.6f, 1.0f});
        auto* fit = Make<ui::Text>("Fit", canvas->Transform(), {180, 200}, {200, 60});
        fit->SetText("最合适的大小最合适的大小");
        // The size is searched for during layout: twelve characters have to share 200 x 60 pixels,
        // with 60 as the upper limit.
        fit->SetResizeTextForBestFit(true);
        fit->SetResizeTextMaxSize(60);
        ui::Image* box = Make("Field", canvas->Transform(), {180, 100}, {300, 50});
        auto* field = box->GameObject()->AddComponent<ui::InputField>();
        auto* label = Make<ui::Text>("Label", box->Transform(), {180, 100}, {280, 40});
        label->SetColor(engine::Color::Black());
        label->SetFontSize(28);
        field->SetTextComponent(label);
        // Fifteen characters at 28 px need about 420 px but the label has 280, so only part of the
        // text can show.
        field->SetText("密码输入框里很长很长很长的文字");
        // Brings the caret into the picture without a tap. Both runs draw the same number of
        // frames, so its blinking should be at the same point in each.
        field->ActivateInputField();
    });
}

}  // namespace
}  // namespace uitest
