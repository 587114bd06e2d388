/*
 * Checks that page decorations picked in the scene reach the page at once and reach the stored
 * preferences when the scene closes, and that damaged stored entries fall back to defaults. The
 * helpers find a page's parts by child name, so the tests depend on the names and the child order
 * of the page objects. Choices go in through taps on toggles and are read back from the active
 * children, the page's assets and the JSON entries. Bad entries have to be stored before the scene
 * opens, and the stored JSON is compared only after it closes.
 */
#include <gtest/gtest.h>

#include "app/core/PageDecorationAssets.h"
#include "tests/app/scenes/record/RecordSceneFixture.h"

namespace recordtest {
namespace {

using platform::engine::Preferences;

// Pages count from 1 while the list counts from 0, so page 2 is entry 1, and a page outside the
// list throws from at(). Only direct children are searched; null means that none has the name.
engine::Transform* Part(int page, const std::string& name) {
    engine::Transform* view =
        engine::FindObjectOfType<PageView>()->Pages().at(static_cast<std::size_t>(page - 1))->Transform();
    for (int i = 0; i < view->ChildCount(); ++i) {
        if (view->GetChild(i)->GameObject()->Name() == name) return view->GetChild(i);
    }
    return nullptr;
}
// Accepts a null parent and then returns null, so the result of Part can be passed straight in.
engine::GameObject* Named(engine::Transform* parent, const std::string& name) {
    for (int i = 0; parent && i < parent->ChildCount(); ++i) {
        if (parent->GetChild(i)->GameObject()->Name() == name) return parent->GetChild(i)->GameObject();
    }
    return nullptr;
}
// The positions of the active children.
std::vector<int> Shown(engine::Transform* container) {
    // Holds zero-based child indexes: {2} means that the third child alone is active.
    std::vector<int> shown;
    for (int i = 0; i < container->ChildCount(); ++i) {
        if (container->GetChild(i)->GameObject()->ActiveSelf()) shown.push_back(i);
    }
    return shown;
}

using RecordDecorationTest = RecordSceneTest;

TEST_F(RecordDecorationTest, ChoicesChangeThePageAtOnceAndAreStoredWhenTheSceneCloses) {
    Open();
    ui.Tap(*Pager().nextButton.Get());
    Seconds(1.0);
    // Page 2 starts with rainbow off and fence on.
    auto* rainbow = Named(Part(2, "IconChoices"), "rainbow")->GetComponent<ui::Toggle>();
    auto* fence = Named(Part(2, "IconChoices"), "fence")->GetComponent<ui::Toggle>();
    EXPECT_FALSE(rainbow->IsOn());
    EXPECT_TRUE(fence->IsOn());
    // The label counts from 1 and the stored value from 0, so "Background 3" activates child 2 and
    // sets currentValue to 2.
    ui.Tap(*Named(Part(2, "BackgroundChoices"), "Background 3")->GetComponent<ui::Toggle>());
    ui.Tap(*rainbow);
    ui.Tap(*fence);
    EXPECT_EQ(Shown(Part(2, "Backgrounds")), std::vector<int>{2});
    EXPECT_TRUE(Named(Part(2, "Icons"), "rainbow")->ActiveSelf());
    EXPECT_FALSE(Named(Part(2, "Icons"), "fence")->ActiveSelf());
    const auto& assets = zorp::Project::SO::PageDecorationAssets::ForPage(2);
    EXPECT_EQ(assets.background->currentValue, 2);

    // The choice is already in the assets here; closing is what the preference checks below depend
    // on.
    Close();
    EXPECT_EQ(Preferences::GetString("Page02Background"), R"({"defaultValue":0,"currentValue":2})");
    EXPECT_EQ(Preferences::GetString("Page02Icon"),
              R"({"flower":true,"grass":false,"butterfly":true,"cloud":true,"rainbow":true,"fence":false})");
    // Closing writes an entry for pages nobody touched too: 13 pages with 3 kinds each give 39
    // keys.
    for (int page = 1; page <= 13; ++page) {
        for (const char* kind : {"Background", "Icon", "Title"}) {
            char key[32];
            std::snprintf(key, sizeof key, "Page%02d%s", page, kind);
            EXPECT_TRUE(Preferences::HasKey(key)) << key;
        }
    }
}

TEST_F(RecordDecorationTest, BadStoredEntriesReadAsTheDefaultsWithAWarning) {
    struct Case {
        const char* key;
        const char* entry;
        const char* warning;
    };
    const Case cases[] = {
        {"Page01Background", "not json {", "is not a JSON object"},
        {"Page01Title", R"({"defaultValue":0,"currentValue":"2"})", "of the wrong type"},
        {"Page01Icon", R"({"flower":false})", "has no 'grass'"},
        {"Page03Background", R"({"defaultValue":0,"currentValue":7})", "chooses variant 7 of 3"},
        {"Page03Title", R"([1,2])", "is not a JSON object"},
    };
    // Has to come before Open, which builds the project context and loads the scene that reads
    // these entries.
    for (const Case& c : cases) Preferences::SetString(c.key, c.entry);
    Open();
    for (const Case& c : cases) EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning)) << c.key;
    EXPECT_EQ(Shown(Part(1, "Backgrounds")), std::vector<int>{0});
    EXPECT_EQ(Shown(Part(1, "Titles")), std::vector<int>{0});
    // Page 3 has three variants, so valid values are 0 to 2. The stored 7 is not clamped to 2 but
    // replaced by the default 0.
    EXPECT_EQ(Shown(Part(3, "Backgrounds")), std::vector<int>{0});
    EXPECT_EQ(Shown(Part(3, "Titles")), std::vector<int>{0});
    // The icon entry lacked every member but flower: those keep the project's values.
    EXPECT_FALSE(Named(Part(1, "Icons"), "flower")->ActiveSelf());
    EXPECT_TRUE(Named(Part(1, "Icons"), "grass")->ActiveSelf());
    EXPECT_TRUE(Named(Part(1, "Icons"), "rainbow")->ActiveSelf());
    EXPECT_TRUE(Named(Part(3, "BackgroundChoices"), "Background 1")->GetComponent<ui::Toggle>()->IsOn());
    Close();
    // The fallback is also what gets written back, so a broken entry is readable again after one
    // visit to the scene.
    EXPECT_EQ(Preferences::GetString("Page01Background"), R"({"defaultValue":0,"currentValue":0})");
    EXPECT_EQ(Preferences::GetString("Page03Background"), R"({"defaultValue":0,"currentValue":0})");
}

}  // namespace
}  // namespace recordtest
