/*
 * Checks that a Localize component puts the translation of its term on the text or image beside it
 * and keeps it current when the language changes. The fixture fills a table with two Chinese
 * variants and starts the static localization manager from it; tests then attach the component,
 * set a term and switch languages. Text translations may hold named places that a parameter
 * component fills, while sprite translations are names looked up in the sprite registry. No frames
 * are run, so each update has to happen within the call that causes it.
 */
#include <gtest/gtest.h>

#include "platform/l10n/LocalizationManager.h"
#include "platform/l10n/TermTable.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Localize.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

namespace l10n = platform::l10n;

class LocalizeTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        l10n::TermTable table;
        table.AddLanguage({"Chinese (Simplified)", "zh-CN"});
        table.AddLanguage({"Chinese (Traditional)", "zh-TW"});
        // A name between {[ and ]} is a place for the parameter of that name.
        table.SetTerm("page/label", "zh-CN", "第{[CurrentPage]}页，共{[TotalPages]}页");
        table.SetTerm("page/label", "zh-TW", "第{[CurrentPage]}頁，共{[TotalPages]}頁");
        table.SetTerm("hint", "zh-CN", "简");
        table.SetTerm("hint", "zh-TW", "繁");
        // For a Sprite term the translation is the name of a sprite, not text to show.
        table.SetTerm("logo", "zh-CN", "logo-cn", l10n::TermType::Sprite);
        table.SetTerm("logo", "zh-TW", "logo-tw", l10n::TermType::Sprite);
        // Given before Initialize; the tests count on starting in Simplified Chinese.
        l10n::LocalizationManager::SetDeviceLanguageProvider([] { return "zh-CN"; });
        l10n::LocalizationManager::Initialize(table);
        canvas = MakeCanvas();
    }
    ui::Canvas* canvas = nullptr;
};

TEST_F(LocalizeTest, ATextShowsItsTermAndFollowsTheLanguage) {
    auto* text = Make<ui::Text>("Label", canvas->Transform(), {500, 500}, {300, 50});
    text->SetText("template text");
    auto* localize = text->GameObject()->AddComponent<ui::Localize>();
    EXPECT_EQ(text->GetText(), "template text");  // no term yet: left as it is
    localize->SetTerm("hint");
    EXPECT_EQ(text->GetText(), "简");
    l10n::LocalizationManager::SetCurrentLanguage("Chinese (Traditional)");
    EXPECT_EQ(text->GetText(), "繁");

    localize->SetEnabled(false);
    l10n::LocalizationManager::SetCurrentLanguageCode("zh-CN");
    // A disabled component misses the switch, so the text keeps the translation it had.
    EXPECT_EQ(text->GetText(), "繁");
    localize->SetEnabled(true);  // brought up to date when enabled again
    EXPECT_EQ(text->GetText(), "简");
}

TEST_F(LocalizeTest, SettingAParameterLocalisesAtOnce) {
    auto* text = Make<ui::Text>("Label", canvas->Transform(), {500, 500}, {300, 50});
    auto* localize = text->GameObject()->AddComponent<ui::Localize>();
    localize->SetTerm("page/label");
    auto* parameters = text->GameObject()->AddComponent<ui::LocalizationParamsManager>();
    parameters->SetParameterValue("TotalPages", "13");
    // A place whose parameter has no value yet stays in the text as written.
    EXPECT_EQ(text->GetText(), "第{[CurrentPage]}页，共13页");
    parameters->SetParameterValue("CurrentPage", "2");
    EXPECT_EQ(text->GetText(), "第2页，共13页");
    parameters->SetParameterValue("CurrentPage", "3", false);  // held until the next localisation
    EXPECT_EQ(text->GetText(), "第2页，共13页");
    l10n::LocalizationManager::SetCurrentLanguage("Chinese (Traditional)");
    // The language change builds the text again from the new template and the stored parameters,
    // so the held 3 appears now.
    EXPECT_EQ(text->GetText(), "第3頁，共13頁");
}

TEST_F(LocalizeTest, AnImageShowsTheSpriteItsTranslationNames) {
    auto cn = HalfTransparentSprite();
    auto tw = HalfTransparentSprite();
    // The two sprites come by different ways: one is registered beforehand, the other is supplied
    // by the loader when its name is asked for.
    ui::SpriteRegistry::Register("logo-cn", cn);
    ui::SpriteRegistry::SetLoader([&](std::string_view name) { return name == "logo-tw" ? tw : nullptr; });
    auto* image = Make("Logo", canvas->Transform(), {500, 500}, {300, 50});
    image->GameObject()->AddComponent<ui::Localize>()->SetTerm("logo");
    EXPECT_EQ(image->GetSprite(), cn);
    l10n::LocalizationManager::SetCurrentLanguage("Chinese (Traditional)");
    EXPECT_EQ(image->GetSprite(), tw);

    // Once unregistered, this name is unknown to the loader too, which returns null for everything
    // but "logo-tw".
    ui::SpriteRegistry::Unregister("logo-cn");
    l10n::LocalizationManager::SetCurrentLanguage("Chinese (Simplified)");
    EXPECT_EQ(image->GetSprite(), tw);  // a missing sprite leaves the picture and says so
    EXPECT_TRUE(log.Contains("no sprite named 'logo-cn'"));
}

}  // namespace
}  // namespace uitest
