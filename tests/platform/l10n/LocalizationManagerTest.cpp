/*
 * Runs the localisation manager against the packaged tables and against a small table built in
 * place. The manager is static state shared by the tests, so the fixture sets the device language
 * and loads the tables again before each one. From there the tests follow a term through the
 * chosen language to its text, then through a ParameterSet that fills the {[Name]} placeholders.
 * Others check that language changes reach subscribers, that a missing term yields its own key,
 * and that a failed load or a loop reset drops the tables or subscribers held before.
 */
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/l10n/ParameterSet.h"
#include "platform/l10n/TermTable.h"
#include "platform/rx/Disposable.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::GameObject;
using platform::engine::LogLevel;
using platform::l10n::LocalizationManager;
using platform::l10n::ParameterSet;
using platform::l10n::TermTable;
using platform::l10n::TermType;

// These have to match the names in the packaged tables exactly, since languages are looked up by
// name as well as by code.
constexpr const char* kSimplified = "Chinese (Simplified)";
constexpr const char* kTraditional = "Chinese (Traditional)";

class LocalizationManagerTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The provider goes in before Initialize, which picks the current language from it. With
        // zh_CN.UTF-8 the tests start in zh-CN, whatever the machine's own locale is.
        LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh_CN.UTF-8"); });
        ASSERT_TRUE(LocalizationManager::Initialize(STARORCHARD_SOURCE_DIR "/assets/l10n"));
    }
};

TEST_F(LocalizationManagerTest, TranslatesInTheCurrentLanguage) {
    struct Case {
        const char* code;
        const char* term;
        const char* expected;
    };
    const Case cases[] = {
        {"zh-CN", "app/name", "星星果园"},
        {"zh-TW", "app/name", "星星果園"},
        {"zh-CN", "popup/upload/text/success", "上传成功！"},
        {"zh-TW", "popup/upload/text/success", "上傳成功！"},
        {"zh-TW", "record/page/13", "第 13 頁"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LocalizationManager::SetCurrentLanguageCode(c.code));
        EXPECT_EQ(LocalizationManager::GetTranslation(c.term), c.expected) << c.code << " " << c.term;
    }
    // A picture term translates to the name of its sprite, per script where the art differs.
    LocalizationManager::SetCurrentLanguage(kTraditional);
    EXPECT_EQ(LocalizationManager::GetTermType("show/description/rabbit/txt"), TermType::Sprite);
    EXPECT_EQ(LocalizationManager::GetTranslation("show/description/rabbit/txt"),
              "show-description-rabbit-txt-zh-TW");

    std::string text;
    // The last argument overrides the current language, here Traditional, and takes either a name
    // or a code. Left out, the current language applies.
    EXPECT_TRUE(LocalizationManager::TryGetTranslation("app/name", text, kSimplified));
    EXPECT_EQ(text, "星星果园");
    EXPECT_TRUE(LocalizationManager::TryGetTranslation("app/name", text, "zh-TW"));
    EXPECT_EQ(text, "星星果園");
    EXPECT_FALSE(LocalizationManager::TryGetTranslation("app/name", text, "en"));
    EXPECT_FALSE(LocalizationManager::TryGetTranslation("no/such/term", text));
}

TEST_F(LocalizationManagerTest, LanguageIsSetByNameOrCodeAndChangesAreAnnounced) {
    std::vector<std::string> announced;
    // Subscribers get the language's name even when the change was made by code.
    platform::rx::Disposable subscription = LocalizationManager::OnLanguageChanged().Subscribe(
        [&](const std::string& name) { announced.push_back(name); });
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), kSimplified);
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "zh-CN");

    EXPECT_TRUE(LocalizationManager::SetCurrentLanguage(kTraditional));
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "zh-TW");
    EXPECT_TRUE(LocalizationManager::SetCurrentLanguageCode("zh-TW"));  // no change, no news
    EXPECT_TRUE(LocalizationManager::SetCurrentLanguageCode("zh-CN"));
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), kSimplified);
    // Three successful calls gave two entries, because the middle one asked for the language
    // already in use.
    EXPECT_EQ(announced, (std::vector<std::string>{kTraditional, kSimplified}));

    // Unknown languages are refused and leave the language as it is.
    EXPECT_FALSE(LocalizationManager::SetCurrentLanguage("Klingon"));
    EXPECT_FALSE(LocalizationManager::SetCurrentLanguageCode("zh-cn"));  // codes are exact
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "zh-CN");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Klingon"));

    subscription.Dispose();
    // A real change from zh-CN to zh-TW, so a live subscription would have added a third entry.
    LocalizationManager::SetCurrentLanguage(kTraditional);
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(LocalizationManagerTest, MissingTermShowsItsKeyAndIsLoggedOnce) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LocalizationManager::GetTranslation("no/such/term"), "no/such/term");
    // Three lookups, one log entry: reports are counted by term and language, so a label that is
    // redrawn often doesn't flood the log.
    EXPECT_EQ(log.Count("no/such/term"), 1u);
    // Once more for the other language, which is missing it too.
    LocalizationManager::SetCurrentLanguageCode("zh-TW");
    EXPECT_EQ(LocalizationManager::GetTranslation("no/such/term"), "no/such/term");
    EXPECT_EQ(log.Count("no/such/term"), 2u);

    // A term with only one language is missing in the other.
    TermTable table;
    table.AddLanguage({kSimplified, "zh-CN"});
    table.AddLanguage({kTraditional, "zh-TW"});
    table.SetTerm("only/simplified", "zh-CN", "简体");
    LocalizationManager::Initialize(table);
    LocalizationManager::SetCurrentLanguageCode("zh-TW");
    EXPECT_EQ(LocalizationManager::GetTranslation("only/simplified"), "only/simplified");
    LocalizationManager::SetCurrentLanguageCode("zh-CN");
    EXPECT_EQ(LocalizationManager::GetTranslation("only/simplified"), "简体");
    // The one entry comes from zh-TW; the lookup in zh-CN succeeded and logged nothing.
    EXPECT_EQ(log.Count("only/simplified"), 1u);
}

TEST_F(LocalizationManagerTest, ParametersFillTheTranslationAndReLocaliseAtOnce) {
    GameObject* label = GameObject::Create("PageText");
    auto* parameters = label->AddComponent<ParameterSet>();
    std::string shown;
    int refreshes = 0;
    // What a term component does: show the translation again whenever a parameter asks for it.
    platform::rx::Disposable subscription = parameters->OnChanged().Subscribe([&](const std::string&) {
        // Runs inside SetParameterValue, so shown is already up to date when that call returns and
        // the checks need no frame in between.
        ++refreshes;
        shown = LocalizationManager::GetTranslation("record/page-text", parameters);
    });

    parameters->SetParameterValue("CurrentPage", "2");
    EXPECT_EQ(shown, "第 2 页 / 共 {[TotalPages]} 页");  // a parameter not set yet stays as it is
    parameters->SetParameterValue("TotalPages", "13");
    EXPECT_EQ(shown, "第 2 页 / 共 13 页");
    parameters->SetParameterValue("CurrentPage", "3", false);  // stored, nobody told
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(shown, "第 2 页 / 共 13 页");
    EXPECT_EQ(*parameters->GetParameterValue("CurrentPage"), "3");
    // A null pointer means that no value was set under that name.
    EXPECT_EQ(parameters->GetParameterValue("Time"), nullptr);

    LocalizationManager::SetCurrentLanguageCode("zh-TW");
    // The 3 stored silently above shows up now, because the values are read at each translation
    // rather than kept with the last text.
    EXPECT_EQ(LocalizationManager::GetTranslation("record/page-text", parameters), "第 3 頁 / 共 13 頁");
    EXPECT_EQ(LocalizationManager::GetTranslation("record/page-text", nullptr),
              "第 {[CurrentPage]} 頁 / 共 {[TotalPages]} 頁");

    // Destroying the holder ends its stream quietly.
    platform::engine::Object::DestroyImmediate(label);
    subscription.Dispose();
}

// Apply works on the text directly, without a term or a language. An unknown name keeps its
// braces, while a name set to an empty value disappears, so {[Missing]} stays and x{[Empty]}y
// becomes xy.
TEST_F(LocalizationManagerTest, PlaceholdersAreReplacedExactly) {
    auto* parameters = GameObject::Create("Label")->AddComponent<ParameterSet>();
    parameters->SetParameterValue("A", "1", false);
    parameters->SetParameterValue("B", "{[A]}", false);
    parameters->SetParameterValue("Empty", "", false);
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"{[A]}{[A]} and {[A]}", "11 and 1"},
        {"{[B]}", "{[A]}"},  // values are not expanded again
        {"x{[Empty]}y", "xy"},
        {"{[Missing]} {[A]}", "{[Missing]} 1"},
        {"{[A] {A} [A] {[A", "{[A] {A} [A] {[A"},  // an unclosed placeholder is plain text
        {"no placeholders", "no placeholders"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(parameters->Apply(c.text), c.expected) << c.text;
}

TEST_F(LocalizationManagerTest, TheDeviceLanguageChoosesTheLanguageAtStart) {
    struct Case {
        const char* device;
        const char* code;
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", "zh-TW"}, {"zh_HK.UTF-8", "zh-TW"}, {"zh-TW", "zh-TW"},
        {"zh_CN.UTF-8", "zh-CN"}, {"en_US.UTF-8", "zh-CN"}, {"", "zh-CN"},
    };
    for (const Case& c : cases) {
        LocalizationManager::SetDeviceLanguageProvider([&c] { return std::string(c.device); });
        // Asked before Initialize, so the code comes from the provider just set and not from the
        // language chosen in the last round.
        EXPECT_EQ(LocalizationManager::DeviceLanguageCode(), c.code) << c.device;
        LocalizationManager::Initialize(STARORCHARD_SOURCE_DIR "/assets/l10n");
        EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), c.code) << c.device;
    }
}

// SetUp has already loaded good tables, so getting the key in place of the app's name shows that
// the failed load dropped them. With no languages left, even a name that worked before is refused.
TEST_F(LocalizationManagerTest, BrokenTablesGiveKeysNotCrashes) {
    EXPECT_FALSE(LocalizationManager::Initialize("/nonexistent/l10n"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/l10n"));
    EXPECT_EQ(LocalizationManager::GetTranslation("app/name"), "app/name");
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "");
    EXPECT_FALSE(LocalizationManager::SetCurrentLanguage(kSimplified));
}

TEST_F(LocalizationManagerTest, ALoopResetStartsAfreshFromThePackagedTables) {
    std::vector<std::string> announced;
    // The returned Disposable is dropped, yet the change below still arrives: letting go of it
    // doesn't end the subscription.
    LocalizationManager::OnLanguageChanged().Subscribe(
        [&](const std::string& name) { announced.push_back(name); });
    LocalizationManager::SetCurrentLanguageCode("zh-TW");
    ASSERT_EQ(announced.size(), 1u);

    platform::engine::FrameLoop::Get().Reset();
    // Set after the reset and before the first lookup, because that lookup loads the tables and
    // settles the language.
    LocalizationManager::SetDeviceLanguageProvider([] { return std::string("zh_CN"); });
    // Loaded again on first use, from the packaged assets.
    EXPECT_EQ(LocalizationManager::GetTranslation("app/name"), "星星果园");
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "zh-CN");
    LocalizationManager::SetCurrentLanguageCode("zh-TW");
    EXPECT_EQ(announced.size(), 1u);  // the old subscriber went with the reset
}

}  // namespace
