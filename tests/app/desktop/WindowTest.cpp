#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <set>
#include <thread>

#include "platform/engine/Camera.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture2D.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/media/ImageConversion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "tests/app/desktop/XServer.h"
#include "tests/e2e/AppFixture.h"

namespace {

namespace engine = platform::engine;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr const char* kTitle = "StarOrchard";

// What the app itself draws for the Start scene with its hint shown: the same app booted headless in
// this process at the window's size. The X server's picture of the window must match it.
struct StartFrame {
    xtest::Shot shot;         // top row first, as X holds images
    glm::ivec2 button{0, 0};  // the hint's button, window pixels from the top left
    int hintPixels = 0;       // the hint text's nominal size on screen
    int versionPixels = 0;    // the version text's
    std::string version;      // the version text as the app sets it
};

// How well FreeType's own rendering of `utf8` in `family` is found anywhere in the shot: the best
// normalised correlation over the pixel sizes `sizes` (text may be shrunk to fit), either polarity.
double FoundInShot(const xtest::Shot& shot, const std::string& family, const std::string& utf8,
                   const std::vector<int>& sizes) {
    cv::Mat grey(shot.height, shot.width, CV_8UC1);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(
                (299 * shot.At(x, y, 0) + 587 * shot.At(x, y, 1) + 114 * shot.At(x, y, 2)) / 1000);
    double best = -1.0;
    for (const int px : sizes) {
        std::string error;
        const auto line = platform::ui::RenderLineWithFreeType(platform::ui::FontLibrary::Get().FontPath(),
                                                               family, px, utf8, &error);
        if (!line || line->width == 0 || line->width >= shot.width || line->height >= shot.height) continue;
        const cv::Mat glyphs(line->height, line->width, CV_8UC1,
                             const_cast<std::uint8_t*>(line->pixels.data()));
        cv::Mat scores;
        cv::matchTemplate(grey, glyphs, scores, cv::TM_CCOEFF_NORMED);
        double low = 0.0, high = 0.0;
        cv::minMaxLoc(scores, &low, &high);
        best = std::max({best, high, -low});
    }
    return best;
}

// Best fit may shrink a text below its nominal size.
std::vector<int> SizesUpTo(int px) {
    std::vector<int> sizes;
    for (int size = std::max(6, px - 10); size <= px + 1; ++size) sizes.push_back(size);
    return sizes;
}

// Share of pixels that differ by more than a little in any channel.
double Mismatch(const xtest::Shot& a, const xtest::Shot& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        off += worst > 24 ? 1 : 0;
    }
    return static_cast<double>(off) / static_cast<double>(a.width * a.height);
}

std::size_t Colours(const xtest::Shot& shot) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < shot.rgb.size() && seen.size() < 64; i += 3 * 7)
        seen.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    return seen.size();
}

void SavePng(const xtest::Shot& shot, const std::string& path) {
    engine::Texture2D texture(shot.width, shot.height, engine::TextureFormat::RGBA32, false);
    std::vector<engine::Color32> pixels;
    for (int y = shot.height - 1; y >= 0; --y)
        for (int x = 0; x < shot.width; ++x)
            pixels.emplace_back(shot.At(x, y, 0), shot.At(x, y, 1), shot.At(x, y, 2));
    texture.SetPixels32(pixels);
    const auto bytes = platform::media::ImageConversion::EncodeToPNG(texture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class WindowTest : public e2e::AppFixture {
  protected:
    void SetUp() override {
        testsupport::FrameTest::SetUp();
        engine::Screen::SetSize(kWidth, kHeight);
        Launch();
        engine::Camera::ScreenBuffer();  // a screen to draw on, as the window gives one
    }

    StartFrame ReferenceStartFrame() {
        platform::ui::UIPopup* hint = nullptr;
        const bool shown = RunUntil([&] {
            for (auto* popup : engine::FindObjectsOfType<platform::ui::UIPopup>())
                if (popup->PopupName() == "ArHint" && popup->IsVisible()) hint = popup;
            return hint != nullptr;
        });
        EXPECT_TRUE(shown) << "the hint shows in the app's own run";
        StartFrame frame;
        if (!hint) return frame;
        Seconds(1.0);
        for (auto* text : engine::FindObjectsOfType<platform::ui::Text>()) {
            const platform::ui::Canvas* canvas = platform::ui::Canvas::Of(*text);
            const int px =
                canvas ? static_cast<int>(std::lround(text->FontSize() * canvas->ScaleFactor())) : 0;
            if (text->GetText() ==
                platform::l10n::LocalizationManager::GetTranslation("popup/ar-hint/message"))
                frame.hintPixels = px;
            if (text->GetText().rfind("Version ", 0) == 0) {
                frame.versionPixels = px;
                frame.version = text->GetText();
            }
        }
        const glm::vec2 centre = platform::ui::testing::UiTester::ScreenCenterOf(*hint->Buttons()[0]);
        frame.button = {static_cast<int>(centre.x), kHeight - 1 - static_cast<int>(centre.y)};
        const auto screen = engine::RenderTexture::BackBuffer();
        frame.shot.width = screen->Width();
        frame.shot.height = screen->Height();
        const auto pixels = std::as_const(*screen).Pixels();
        for (int y = screen->Height() - 1; y >= 0; --y) {
            for (int x = 0; x < screen->Width(); ++x) {
                const engine::Color32& p = pixels[static_cast<std::size_t>(y) * screen->Width() + x];
                frame.shot.rgb.insert(frame.shot.rgb.end(), {p.r, p.g, p.b});
            }
        }
        return frame;
    }

    // The binary on the test's own X server, in the language the reference uses, without sound.
    bool StartBinary(xtest::Child& app, const std::string& display, const std::string& name) {
        const std::string data = (DataDir() / ("binary-" + name)).string();
        return app.Start(STARORCHARD_BINARY,
                         {"--window", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds",
                          "120", "--data-dir", data},
                         {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "LANG=zh_TW.UTF-8",
                          "XDG_PICTURES_DIR=" + data + "/Pictures"},
                         {"WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"},
                         (DataDir() / (name + ".log")).string());
    }

    // Grabs the window until its picture matches `reference`; the last grab.
    static xtest::Shot WaitForPicture(xtest::XClient& x, const xtest::Shot& reference, double seconds) {
        xtest::Shot shot;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (x.FindWindow(kTitle)) {
                shot = x.Grab();
                if (Mismatch(shot, reference) < 0.01) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shot;
    }
};

TEST_F(WindowTest, TheWindowShowsStartAndAClickOnTheHintGoesHome) {
    const StartFrame reference = ReferenceStartFrame();
    ASSERT_EQ(reference.shot.width, kWidth);
    xtest::Xvfb server;
    std::string error;
    if (!server.Start(error)) GTEST_SKIP() << "no X server for the window test: " << error;

    xtest::Child app;
    ASSERT_TRUE(StartBinary(app, server.Display(), "click"));
    ASSERT_TRUE(app.WaitForLog("Scene loaded: Start", 90)) << app.Log();
    EXPECT_NE(app.Log().find("Window: 540 x 960 on x11"), std::string::npos) << app.Log();
    xtest::XClient x(server.Display());
    ASSERT_TRUE(x.Connected());

    // The X server's own picture of the window (not the app's read-back).
    const xtest::Shot shot = WaitForPicture(x, reference.shot, 60);
    SavePng(shot, std::string(SHOT_DIR) + "/start-window.png");
    SavePng(reference.shot, std::string(SHOT_DIR) + "/start-reference.png");
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    EXPECT_GT(Colours(shot), 2u) << "not a blank window";
    EXPECT_LT(Mismatch(shot, reference.shot), 0.01) << "the window shows the Start scene as the app draws it";
    // Drawn text in the right script: where the hint's two scripts differ ("手機對準" against
    // "手机对准"), the window shows FreeType's Traditional rendering, not the Simplified one.
    ASSERT_GT(reference.hintPixels, 0) << "the hint text is on screen";
    const double traditional =
        FoundInShot(shot, "Noto Sans CJK TC", "手機對準", SizesUpTo(reference.hintPixels));
    const double simplified =
        FoundInShot(shot, "Noto Sans CJK SC", "手机对准", SizesUpTo(reference.hintPixels));
    EXPECT_GT(traditional, 0.85) << "the hint's glyphs are in the window";
    EXPECT_LT(simplified, traditional - 0.1) << "drawn in Traditional, not Simplified, characters";
    ASSERT_FALSE(reference.version.empty()) << "the version text is on screen";
    EXPECT_GT(FoundInShot(shot, "Noto Sans CJK TC", reference.version, SizesUpTo(reference.versionPixels)),
              0.85)
        << reference.version;

    // A click through the X server: the app sees real button events on its own connection.
    ASSERT_TRUE(x.Click(reference.button.x, reference.button.y)) << "the server has no XTest";
    EXPECT_TRUE(app.WaitForLog("Scene loaded: Home", 60)) << app.Log();

    // Closing the window quits through the app's quit path.
    x.RequestClose();
    EXPECT_EQ(app.WaitForExit(30), 0) << app.Log();
    EXPECT_NE(app.Log().find("Window: closed"), std::string::npos);
    EXPECT_NE(app.Log().find("ApplicationQuitHandler"), std::string::npos);
}

TEST_F(WindowTest, ADisplayThatGoesAwayEndsTheAppWithALineNotACrash) {
    xtest::Xvfb server;
    std::string error;
    if (!server.Start(error)) GTEST_SKIP() << "no X server for the window test: " << error;
    xtest::Child app;
    ASSERT_TRUE(StartBinary(app, server.Display(), "lost"));
    ASSERT_TRUE(app.WaitForLog("Scene loaded: Start", 90)) << app.Log();
    server.Kill();
    EXPECT_EQ(app.WaitForExit(30), 1) << app.Log();
    EXPECT_NE(app.Log().find("the display went away"), std::string::npos) << app.Log();
    EXPECT_NE(app.Log().find("ApplicationQuitHandler"), std::string::npos) << "quit the app's way";
}

TEST_F(WindowTest, WithoutADisplayTheBinaryRunsHeadlessAndSaysSo) {
    xtest::Child app;
    ASSERT_TRUE(app.Start(
        STARORCHARD_BINARY,
        {"--seconds", "4", "--step", "0.0166667", "--data-dir", (DataDir() / "nodisplay").string()},
        {"SDL_AUDIODRIVER=dummy"}, {"DISPLAY", "WAYLAND_DISPLAY"}, (DataDir() / "nodisplay.log").string()));
    EXPECT_EQ(app.WaitForExit(60), 0) << app.Log();
    EXPECT_NE(app.Log().find("Window: no display"), std::string::npos) << app.Log();
    EXPECT_NE(app.Log().find("running headless"), std::string::npos);
    EXPECT_NE(app.Log().find("Scene loaded: Start"), std::string::npos);
}

}  // namespace
