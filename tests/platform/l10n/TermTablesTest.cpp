// The packaged term tables: every term the app asks for exists in both languages.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/l10n/TermTable.h"
#include "platform/l10n/TermType.h"

namespace {

using platform::l10n::TermTable;
using platform::l10n::TermType;

const char* const kCodes[] = {"zh-CN", "zh-TW"};

// Term keys the app's code passes as they are.
const std::vector<std::string> kFixedTerms = {
    "app/name",
    "popup/message/ready-record-30",
    "popup/message/cover-record",
    "popup/message/time-up",
    "popup/message/record-first",
    "popup/message/ask-exit",
    "popup/cloud/input-book-name",
    "popup/cloud/ask-upload",
    "popup/upload/text/upload",
    "popup/upload/text/success",
    "popup/upload/text/failure",
    "popup/upload/text/progress",
    "popup/upload/text/continue",
    "lock/message/first-1",
    "lock/message/input-1",
    "lock/message/forget-1",
    // "lock/message/modify-{0}" with the codes the password change check returns.
    "lock/message/modify-1",
    "lock/message/modify-3",
    "lock/message/modify-4",
};

// The colouring pages' animal keys (the part of "pageNN-<key>-color" after the first "-").
const std::vector<std::string> kAnimalKeys = {"rabbit", "cat",    "dog",      "bear", "pig",  "duck", "owl",
                                              "fish",   "turtle", "elephant", "lion", "frog", "mouse"};
constexpr int kPages = 13;

// Terms the scene data and settings give their labels, with the parameters each one takes.
struct ParameterTerm {
    std::string term;
    // Names as they stand between {[ and ]}, held in a set so that order and repeats in the text
    // don't matter.
    std::set<std::string> parameters;
};
// A term of the tables that isn't listed here is taken to have no placeholders, so a new parameter
// in a text has to be entered here as well. The term popup/upload/text/progress is also among the
// fixed terms and is simply checked twice.
const std::vector<ParameterTerm> kParameterTerms = {
    {"popup/upload/text/progress", {"Progress"}},
    {"loading/progress", {"Progress"}},
    {"locked/time", {"Time"}},
    {"record/page-text", {"CurrentPage", "TotalPages"}},
    {"read/page-text", {"CurrentPage", "TotalPages"}},
    {"home/guide/page-text", {"CurrentPage", "TotalPages"}},
    {"cloud/page-text", {"CurrentPage"}},
    {"lock/retrieve/password", {"Password"}},
};

// Composes keys from the animal names. Sprite gives three pictures an animal, 13 x 3 = 39 terms.
// Text gives one description an animal plus record/page/1 to record/page/13, 13 + 13 = 26 terms.
// Page numbers carry no leading zero.
std::vector<std::string> BuiltTerms(TermType type) {
    std::vector<std::string> terms;
    for (const std::string& key : kAnimalKeys) {
        const std::string base = "show/description/" + key;
        if (type == TermType::Sprite) {
            for (const char* part : {"/title", "/txt", "/foot"}) terms.push_back(base + part);
        } else {
            terms.push_back(base + "/text");
        }
    }
    if (type == TermType::Text) {
        for (int page = 1; page <= kPages; ++page) terms.push_back("record/page/" + std::to_string(page));
    }
    return terms;
}

class TermTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests below can
        // rely on a loaded table.
        ASSERT_TRUE(table.LoadFolder(STARORCHARD_SOURCE_DIR "/assets/l10n", &error)) << error;
    }
    TermTable table;
};

TEST_F(TermTablesTest, BothChineseLanguagesAreThere) {
    ASSERT_NE(table.FindByCode("zh-CN"), nullptr);
    ASSERT_NE(table.FindByCode("zh-TW"), nullptr);
    EXPECT_EQ(table.FindByCode("zh-CN")->name, "Chinese (Simplified)");
    EXPECT_EQ(table.FindByCode("zh-TW")->name, "Chinese (Traditional)");
}

TEST_F(TermTablesTest, EveryTermTheAppUsesHasBothTranslations) {
    std::vector<std::string> texts = kFixedTerms;
    for (const std::string& term : BuiltTerms(TermType::Text)) texts.push_back(term);
    for (const ParameterTerm& p : kParameterTerms) texts.push_back(p.term);
    for (const std::string& term : texts) {
        EXPECT_EQ(table.Type(term), TermType::Text) << term;
        for (const char* code : kCodes) {
            const std::string* text = table.Find(term, code);
            // Must be fatal, as the next line dereferences text. It also guards the two
            // comparisons after the loop, since both of their terms are in the fixed list.
            ASSERT_NE(text, nullptr) << term << " in " << code;
            EXPECT_FALSE(text->empty()) << term << " in " << code;
        }
    }
    // The two scripts differ where the text has a character that differs.
    EXPECT_NE(*table.Find("app/name", "zh-CN"), *table.Find("app/name", "zh-TW"));
    EXPECT_NE(*table.Find("popup/upload/text/upload", "zh-CN"),
              *table.Find("popup/upload/text/upload", "zh-TW"));
}

TEST_F(TermTablesTest, DescriptionPicturesNameASpriteInBothLanguages) {
    std::set<std::string> names;
    for (const std::string& term : BuiltTerms(TermType::Sprite)) {
        EXPECT_EQ(table.Type(term), TermType::Sprite) << term;
        for (const char* code : kCodes) {
            const std::string* name = table.Find(term, code);
            ASSERT_NE(name, nullptr) << term << " in " << code;
            // Lower-case letters, digits and hyphens, with capitals allowed just in a closing
            // -zh-CN or -zh-TW. regex_match has to cover the whole name, so a path or a file
            // extension fails.
            EXPECT_TRUE(std::regex_match(*name, std::regex("[a-z0-9-]+(-zh-(CN|TW))?"))) << *name;
            names.insert(*name);
        }
    }
    // Each animal's pictures are its own: title and label per script, one footprint.
    EXPECT_EQ(names.size(), kAnimalKeys.size() * 5);
}

TEST_F(TermTablesTest, PlaceholdersNameOnlyTheParametersTheirLabelsSet) {
    // Captures what lies between {[ and the next ], so {[CurrentPage]} gives CurrentPage.
    const std::regex placeholder(R"(\{\[([^\]]*)\]\})");
    for (const std::string& term : table.Terms()) {
        std::set<std::string> allowed;
        for (const ParameterTerm& p : kParameterTerms) {
            if (p.term == term) allowed = p.parameters;
        }
        for (const char* code : kCodes) {
            const std::string* text = table.Find(term, code);
            // A missing translation is left to the last test, which reports it by term and code.
            if (!text) continue;
            std::set<std::string> used;
            for (auto it = std::sregex_iterator(text->begin(), text->end(), placeholder);
                 it != std::sregex_iterator(); ++it) {
                used.insert((*it)[1].str());
            }
            // Equality works both ways: a placeholder that no label fills is reported, and so is a
            // parameter the translation forgot.
            EXPECT_EQ(used, allowed) << term << " in " << code;
        }
    }
}

TEST_F(TermTablesTest, EveryTermOfTheTablesIsTranslatedIntoBoth) {
    // Goes by the tables' own keys, so it also covers terms that the lists above don't mention.
    for (const std::string& term : table.Terms()) {
        for (const char* code : kCodes) EXPECT_NE(table.Find(term, code), nullptr) << term << " in " << code;
    }
}

}  // namespace
