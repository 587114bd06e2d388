/*
 * Feeds JSON text to a TermTable and reads back its languages, terms and term types. Parse adds to
 * what the table already holds, with the language code and the term key deciding what is replaced.
 * Text that fails to parse must report an error and contribute nothing, and a missing folder or
 * file is reported the same way.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/l10n/TermTable.h"

namespace {

using platform::l10n::TermTable;
using platform::l10n::TermType;

TEST(TermTableTest, ReadsLanguagesTermsAndTypes) {
    TermTable table;
    std::string error;
    // The json delimiter is needed because the text has a closing bracket and a quote after
    // Simplified, which would end a plain raw string.
    ASSERT_TRUE(table.Parse(R"json({
        "languages": [{"name": "Chinese (Simplified)", "code": "zh-CN"}, {"name": "Other", "code": "xx"}],
        "terms": {
            "a/text": {"zh-CN": "文字", "xx": "text"},
            "a/picture": {"type": "sprite", "zh-CN": "picture-cn"}
        }})json",
                            &error))
        << error;
    ASSERT_EQ(table.Languages().size(), 2u);
    EXPECT_EQ(table.FindByName("Other")->code, "xx");
    EXPECT_EQ(table.FindByCode("zh-CN")->name, "Chinese (Simplified)");
    EXPECT_EQ(*table.Find("a/text", "xx"), "text");
    EXPECT_EQ(table.Find("a/picture", "xx"), nullptr);  // no translation in that language
    EXPECT_EQ(table.Find("a/none", "xx"), nullptr);
    EXPECT_EQ(table.Type("a/picture"), TermType::Sprite);
    EXPECT_EQ(table.Type("a/text"), TermType::Text);

    // A second table adds to the first; a known code keeps its place.
    ASSERT_TRUE(table.Parse(R"({"languages": [{"name": "Renamed", "code": "xx"}],
                                "terms": {"a/text": {"xx": "new"}, "b/more": {"xx": "more"}}})"));
    EXPECT_EQ(table.Languages()[1].name, "Renamed");
    EXPECT_EQ(*table.Find("a/text", "xx"), "new");
    EXPECT_EQ(*table.Find("a/text", "zh-CN"), "文字");
    // Sorted by key, not in reading order: a/text came before a/picture in the JSON.
    EXPECT_EQ(table.Terms(), (std::vector<std::string>{"a/picture", "a/text", "b/more"}));
}

// The last entry is the telling one: its language and its first term are valid, so an empty table
// afterwards shows that the good parts aren't kept either.
TEST(TermTableTest, RejectsMalformedTablesWholly) {
    const char* bad[] = {
        "not json",
        "[1, 2]",
        R"({"languages": {"name": "x"}})",
        R"({"languages": [{"name": "x"}]})",
        R"({"terms": []})",
        R"({"terms": {"a": "text"}})",
        R"({"terms": {"a": {"zh-CN": 3}}})",
        R"({"terms": {"a": {"type": "sound", "zh-CN": "x"}}})",
        R"({"languages": [{"name": "ok", "code": "ok"}], "terms": {"good": {"ok": "x"}, "bad": {"ok": null}}})",
    };
    for (const char* json : bad) {
        TermTable table;
        std::string error;
        EXPECT_FALSE(table.Parse(json, &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
        EXPECT_TRUE(table.Empty()) << json;
    }
}

TEST(TermTableTest, AMissingFolderOrFileIsAnError) {
    TermTable table;
    std::string error;
    EXPECT_FALSE(table.LoadFolder("/nonexistent/l10n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(table.LoadFile("/nonexistent/terms.json", &error));
    // The string still held the folder's message before this call, so looking for the file name
    // shows that LoadFile wrote its own.
    EXPECT_NE(error.find("terms.json"), std::string::npos);
}

}  // namespace
