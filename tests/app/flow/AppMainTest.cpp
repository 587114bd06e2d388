/*
 * Checks how command-line arguments become options and where the gallery saves pictures. The
 * AppMainTest cases call Parse directly: one table covers acceptance and refusal, and the other
 * tests look at the values, the defaults and the help request. The GalleryChoiceTest fixture
 * points the pictures folder into the test's data folder, then saves through the gallery under
 * both choices and compares the paths. It changes an environment variable of the whole process, so
 * its teardown has to put the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "platform/services/Gallery.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorp::AppMain;

TEST(AppMainTest, ArgumentsAreReadOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        const char* errorPart;
    };
    // The limit on spans concerns seconds divided by step: 3600 s at 0.001 is 3,600,000 frames and
    // is accepted, while 1 s at 1e-12 would be 1e12 frames and is refused. Rows for the same
    // option sit on both sides of its limits, so a change to a check in Parse should come with a
    // row here.
    const Case cases[] = {
        {{}, true, ""},
        {{"--frames", "120", "--step", "0.02", "--data-dir", "/tmp/x"}, true, ""},
        {{"--seconds", "2.5"}, true, ""},
        {{"--tap-popup", "ArHint", "--tap-popup", "Quit:1", "--back-key-at", "3"}, true, ""},
        {{"--frames", "-1"}, false, "--frames"},
        {{"--frames", "12x"}, false, "--frames"},
        {{"--seconds", "nan"}, false, "--seconds"},
        {{"--step", "0"}, false, "--step"},
        {{"--step", "5"}, false, "--step"},
        {{"--frames", "10", "--seconds", "1"}, false, "not both"},
        // Spans whose frame count would overflow the loop's counter.
        {{"--seconds", "2e17"}, false, "--seconds 2e+17"},
        {{"--seconds", "1", "--step", "1e-300"}, false, "frames"},
        {{"--step", "1e-12", "--seconds", "1"}, false, "frames"},
        {{"--seconds", "3600", "--step", "0.001"}, true, ""},
        {{"--tap-popup", "Quit:x"}, false, "--tap-popup"},
        {{"--tap-popup", ":1"}, false, "--tap-popup"},
        {{"--data-dir"}, false, "missing value"},
        {{"--colour", "red"}, false, "--colour"},
        {{"stray"}, false, "unknown argument"},
        {{"--headless", "--seconds", "1"}, true, ""},
        {{"--window", "800x600", "--fullscreen"}, true, ""},
        {{"--window", "800"}, false, "--window"},
        {{"--window", "0x600"}, false, "--window"},
        {{"--window", "800x-6"}, false, "--window"},
        {{"--window", "99999x600"}, false, "--window"},
        {{"--camera", "webcam"}, true, ""},
        {{"--camera", "webcam:2"}, true, ""},
        {{"--camera", "video:/tmp/a.mp4"}, true, ""},
        {{"--camera", "images:/tmp/shots"}, true, ""},
        {{"--camera", "demo"}, true, ""},
        {{"--camera", "webcam:x"}, false, "webcam number"},
        {{"--camera", "webcam:-1"}, false, "webcam number"},
        {{"--camera", "video:"}, false, "--camera"},
        {{"--camera", "phone"}, false, "--camera"},
        {{"--camera"}, false, "missing value"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = AppMain::Parse(c.arguments, error);
        // Prints the row's arguments on failure, as the loop gives no other sign of which row it
        // was.
        EXPECT_EQ(options.has_value(), c.ok) << testing::PrintToString(c.arguments);
        // An empty errorPart is found in any string, so this check says nothing about accepted
        // rows. For refused ones it ties the message to the argument at fault.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(AppMainTest, ValuesLandInTheirOptions) {
    std::string error;
    const auto options = AppMain::Parse({"--frames", "120", "--step", "0.02", "--data-dir", "/tmp/x",
                                         "--tap-popup", "Quit:1", "--back-key-at", "3"},
                                        error);
    // Has to stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frames, 120);
    EXPECT_DOUBLE_EQ(*options->step, 0.02);
    EXPECT_EQ(options->dataDir, "/tmp/x");
    // Also an assertion that stops, since the next lines index the first element.
    ASSERT_EQ(options->tapPopups.size(), 1u);
    // "Quit:1" is split at the colon into the popup's name and the button's index.
    EXPECT_EQ(options->tapPopups[0].popup, "Quit");
    EXPECT_EQ(options->tapPopups[0].button, 1);
    EXPECT_EQ(options->backKeyAt, (std::vector<double>{3.0}));
}

TEST(AppMainTest, DesktopAndCameraValuesLandInTheirOptions) {
    std::string error;
    // No arguments at all is valid input, and it shows the values that a plain start gets.
    const auto defaults = AppMain::Parse({}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->windowWidth, 540);
    EXPECT_EQ(defaults->windowHeight, 960);
    EXPECT_FALSE(defaults->fullscreen);
    EXPECT_EQ(defaults->camera.kind, zorp::CameraChoice::Kind::Default);

    const auto options =
        AppMain::Parse({"--headless", "--window", "720x1280", "--fullscreen", "--camera", "webcam:3"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->windowWidth, 720);
    EXPECT_EQ(options->windowHeight, 1280);
    EXPECT_TRUE(options->fullscreen);
    EXPECT_EQ(options->camera.kind, zorp::CameraChoice::Kind::Webcam);
    EXPECT_EQ(options->camera.device, 3);

    const auto video = AppMain::Parse({"--camera", "video:/data/my clip.mp4"}, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->camera.kind, zorp::CameraChoice::Kind::Video);
    // All that follows "video:" is the path, and the space stays in it because each argument
    // arrives as one string.
    EXPECT_EQ(video->camera.path, "/data/my clip.mp4");
}

TEST(AppMainTest, HelpAsksForTheUsageWithoutAnError) {
    // Filled beforehand to show that Parse clears it. Help and a refusal both return no options,
    // so the empty error is what lets a caller tell them apart.
    std::string error = "left over";
    EXPECT_FALSE(AppMain::Parse({"--help"}, error));
    EXPECT_TRUE(error.empty());
    EXPECT_NE(AppMain::Usage().find("--tap-popup"), std::string::npos);
}

class GalleryChoiceTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Copied into a string at once, because the setenv below may invalidate the pointer getenv
        // returned. When the variable isn't set, saved_ stays empty and TearDown unsets it again
        // instead of leaving an empty value.
        if (const char* old = std::getenv("XDG_PICTURES_DIR")) saved_ = old;
        setenv("XDG_PICTURES_DIR", (DataDir() / "Pictures").c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("XDG_PICTURES_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        FrameTest::TearDown();
    }
    // Saves a picture and waits for the gallery's answer; the saved path.
    std::string Save() {
        std::string saved;
        // The three bytes are no real picture; the test looks only at where the file lands. The
        // callback writes to a local by reference, so the answer has to come while Save is still
        // running.
        platform::services::Gallery::SaveImage({1, 2, 3}, "StarOrchard", "pic",
                                               [&](const auto& result) { saved = result.message; });
        // Steps frames to let the answer arrive. If none came, Save would return an empty string
        // and the path comparison would fail.
        Frames(3);
        return saved;
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(GalleryChoiceTest, AWindowSavesToThePicturesFolderAndHeadlessToTheDataFolder) {
    namespace fs = std::filesystem;
    // The choice outlives the call: Save takes no backend, so each save below goes by the latest
    // ChooseGallery.
    AppMain::ChooseGallery(true);
    EXPECT_EQ(fs::path(Save()), DataDir() / "Pictures" / "StarOrchard" / "pic.png");
    EXPECT_TRUE(fs::exists(DataDir() / "Pictures" / "StarOrchard" / "pic.png"));

    AppMain::ChooseGallery(false);
    // The expected folder comes from the backend's own Root(), so this half checks which backend
    // was chosen and the layout below its root, not where that root is.
    const fs::path headless = platform::services::HeadlessGalleryBackend::Root() / "StarOrchard" / "pic.png";
    EXPECT_EQ(fs::path(Save()), headless);
    EXPECT_TRUE(fs::exists(headless));
}

}  // namespace
