/*
 * Checks the fixed mapping between scene values and names, and the file names derived from page
 * indexes.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/GlobalData.h"

namespace {

using Scene = GlobalData::SceneName;

TEST(GlobalDataTest, SceneNamesReadBothWays) {
    const struct {
        Scene scene;
        int value;
        const char* name;
    } cases[] = {{Scene::Startup, 0, "Startup"}, {Scene::Loading, 1, "Loading"}, {Scene::Home, 2, "Home"},
                 {Scene::Show, 3, "Show"},       {Scene::Game, 4, "Game"},       {Scene::Record, 5, "Record"},
                 {Scene::Story, 6, "Story"},     {Scene::Cloud, 7, "Cloud"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The numbers are pinned as well as the names, so reordering the enumerators fails here.
        EXPECT_EQ(static_cast<int>(c.scene), c.value);
        EXPECT_EQ(GlobalData::ToString(c.scene), c.name);
        EXPECT_EQ(GlobalData::ParseSceneName(c.name), c.scene);
    }
    // A value past the last scene gives an empty name, while an unknown name gives no value.
    // Parsing is case-sensitive.
    EXPECT_EQ(GlobalData::ToString(static_cast<Scene>(8)), "");
    EXPECT_FALSE(GlobalData::ParseSceneName("home").has_value());
    EXPECT_FALSE(GlobalData::ParseSceneName("Locked").has_value());
}

TEST(GlobalDataTest, PageFileNamesCountFromOne) {
    // Indexes start at zero and file names at one, so index 2 is page 3.
    EXPECT_EQ(GlobalData::GetRecordFileName(2), "page-3.mp3");
    EXPECT_EQ(GlobalData::GetScreenshotFileName(0), "page-1.jpg");
}

}  // namespace
