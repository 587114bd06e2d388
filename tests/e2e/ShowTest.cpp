// The whole app headless: from start-up through Home to Show, where the demo camera's coloured page
// comes alive and its skin is stored.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CameraChoice.h"
#include "platform/ar/CameraDevice.h"
#include "tests/e2e/AppFixture.h"

namespace {

namespace fs = std::filesystem;

class ShowEndToEnd : public e2e::AppFixture {};

// The source and the scene to open have to be in place before Launch, so the running app is quit
// first and started again with them.
TEST_F(ShowEndToEnd, TheDemoCamerasPageComesAliveInShow) {
    Quit();
    platform::ar::CameraDevice::SetFrameSource(zorp::CameraChoice::MakeDemoSource());
    options.openScene = "Show";
    Launch();
    DismissArHint();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Show"); }, 20.0)) << "never reached Show";
    // The log line marks the moment the page comes alive; the stored picture is looked for only
    // after it.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Show: page01-rabbit-color comes alive"); }, 20.0));
    EXPECT_TRUE(fs::exists(DataDir() / "textures" / "page01-rabbit-color.png"));
    EXPECT_EQ(loads.back(), "Show");
}

// Checks the parser alone, without starting the app. The refused cases are an unknown camera, an
// unknown scene and a flag without its value.
TEST(ShowOptions, CameraAndOpenSceneFlags) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--camera", "demo", "--open-scene", "Show"}, true},
        {{"--camera", "webcam9"}, false},
        {{"--open-scene", "Nowhere"}, false},
        {{"--open-scene"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = zorp::AppMain::Parse(c.args, error);
        EXPECT_EQ(options.has_value(), c.ok) << c.args.front() << ": " << error;
        if (c.ok) {
            EXPECT_EQ(options->camera.kind, zorp::CameraChoice::Kind::Demo);
            EXPECT_EQ(options->openScene, "Show");
        } else {
            // A refusal has to give a reason as well as no options.
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
