/*
 * Plays the app's start-up under three conditions: a first start, a restart while a lock is
 * running, and a start on a damaged preferences file. Each test runs the app to Start, dismisses
 * the AR hint, and looks at which scene follows. Models come from the project container and the
 * remaining lock time from the text parameter of the Locked scene, so both the state and what the
 * user sees are checked. Quit and Launch stand for closing and reopening the app on the same data
 * folder.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/LockModel.h"
#include "app/core/UserModel.h"
#include "app/scenes/locked/LockedView.h"
#include "platform/ar/ArRuntime.h"
#include "platform/di/ProjectContext.h"
#include "platform/engine/Preferences.h"
#include "platform/ui/Text.h"
#include "tests/e2e/AppFixture.h"

namespace {

using zorp::Project::Model::LockModel;
using zorp::Project::Model::UserModel;

class StartUpTest : public e2e::AppFixture {
  protected:
    // Looks the model up at each call. After a Quit and Launch the tests call it again instead of
    // using a reference from the earlier run.
    template <class T>
    static T& Resolve() {
        return platform::di::ProjectContext::Get().GetContainer().Resolve<T>();
    }
    // Checks the shape, not the range: "00:29:50" passes and so would "99:99:99", while "0:29:50"
    // is one character short.
    static bool IsTime(const std::string& text) {
        if (text.size() != 8) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Places 2 and 5 must be colons and the rest digits. The cast is needed because
            // isdigit is undefined for negative char values, which bytes of non-ASCII text can
            // have.
            if (i == 2 || i == 5 ? text[i] != ':' : !std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
        }
        return true;
    }
    // Seconds of a "hh:mm:ss" text.
    static int SecondsOf(const std::string& text) {
        if (!IsTime(text)) {
            ADD_FAILURE() << "not a time: '" << text << "'";
            return -1;
        }
        // For example "00:29:50" gives 0 + 29 * 60 + 50 = 1790.
        return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
               std::stoi(text.substr(6, 2));
    }
    // The time the Locked scene's text shows, from its "Time" parameter.
    static std::string LockedTime() {
        // Gives an empty text while the view, its manager or the parameter is missing. IsTime
        // refuses that, so the tests can poll this before the scene is ready.
        auto* view = platform::engine::FindObjectOfType<zorp::Scene::Locked::LockedView>();
        if (!view || !view->localizationParamsManager) return {};
        const std::string* value = view->localizationParamsManager->GetParameterValue(
            zorp::Scene::Locked::LockedView::TimeParameter);
        return value ? *value : std::string();
    }
};

TEST_F(StartUpTest, FromTheSplashToHomeThroughTheHint) {
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    EXPECT_TRUE(log.Contains("程式名稱:StarOrchard"));
    EXPECT_TRUE(log.Contains("相簿權限: True"));
    // AR must still be off while the hint is showing; the same check after the hint expects it on.
    EXPECT_FALSE(platform::ar::ArRuntime::IsStarted());

    DismissArHint();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home"); }));
    EXPECT_TRUE(platform::ar::ArRuntime::IsStarted());
    // The full list in order, so a scene loaded twice or an extra one in between fails here.
    EXPECT_EQ(loads, (std::vector<std::string>{"Startup", "Start", "Loading", "Home"}));
    EXPECT_FALSE(IsLoaded("Startup"));
    EXPECT_FALSE(IsLoaded("Start"));
    EXPECT_TRUE(log.Contains("NEXT SCENE: Home"));
    EXPECT_FALSE(log.Contains(platform::engine::LogLevel::Error, ""));
    // The first start stored the device language, which later starts keep.
    EXPECT_EQ(Resolve<UserModel>().DefaultLanguage(), "zh-TW");
}

TEST_F(StartUpTest, RestartDuringALockPeriodLandsInLockedWithTheRestOfIt) {
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    DismissArHint();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Home"); }));

    // The parent switches the lock on with one minute of use and thirty of rest.
    auto& user = Resolve<UserModel>();
    user.SetActiveLock(true);
    user.SetUseMinutes(1);
    user.SetLockMinutes(30);
    Resolve<LockModel>().StartUseTimer();
    // One minute of use has to run out first; 90 seconds leave half a minute to spare.
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Locked"); }, 90.0));
    ASSERT_TRUE(RunUntil([] { return IsTime(LockedTime()); }));
    // The rest is 30 minutes, 1800 seconds. The bound of 1790 allows ten seconds to pass before
    // the text is read.
    EXPECT_GE(SecondsOf(LockedTime()), 29 * 60 + 50);
    EXPECT_TRUE(user.IsLocked());

    // The app is closed, and started again ten minutes later.
    Quit();
    // The time passes between Quit and Launch, so the app cannot count it down itself.
    AwayFor(10 * 60);
    Launch();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    DismissArHint();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Locked"); }));
    ASSERT_TRUE(RunUntil([] { return IsTime(LockedTime()); }));
    const int left = SecondsOf(LockedTime());
    // 30 minutes less the 10 away leave at most 1200 seconds. The lower bound of 1180 allows
    // twenty seconds for running the app before and after the break. A lock that began anew would
    // show about 1800 and fail.
    EXPECT_LE(left, 20 * 60);
    EXPECT_GE(left, 19 * 60 + 40) << LockedTime();
    EXPECT_FALSE(IsLoaded("Home"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / platform::engine::Preferences::kFileName));
}

TEST_F(StartUpTest, ACorruptPreferencesFileStartsWithTheDefaultsAndSaysSo) {
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    // A value other than the default of 30, so the check after the restart can tell a default from
    // a stored value.
    Resolve<UserModel>().SetUseMinutes(5);
    Quit();

    const auto file = DataDir() / platform::engine::Preferences::kFileName;
    // The text breaks off inside a key but still holds a whole UseMinutesKey of 5. The temporary
    // stream closes at the end of the statement, so the file is complete on disk before Launch.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"UseMinutesKey\": 5, \"Book";
    Launch();
    ASSERT_TRUE(RunUntil([] { return IsLoaded("Start"); }));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "not a readable preferences file"));
    auto& user = Resolve<UserModel>();
    // 30 and not 5: nothing is picked out of the readable part of the damaged file.
    EXPECT_EQ(user.UseMinutes(), 30);
    EXPECT_FALSE(user.ActiveLock());
    EXPECT_EQ(user.DefaultLanguage(), "zh-TW");
    // The damaged file is kept aside for a look, not overwritten.
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));

    DismissArHint();
    EXPECT_TRUE(RunUntil([] { return IsLoaded("Home"); }));
}

}  // namespace
