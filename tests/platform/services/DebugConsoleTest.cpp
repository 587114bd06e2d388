/*
 * Checks how a DebugConsole built from its template records log lines and copies them to its text.
 * The fixture instantiates the template and keeps the console and its canvas; the tests then write
 * through Log and compare the shown text or the stored lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/DebugConsole.h"
#include "platform/ui/Canvas.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Log;
using platform::services::DebugConsole;

class DebugConsoleTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        auto* root = DebugConsole::MakeTemplate().Instantiate();
        ASSERT_NE(root, nullptr);
        console = root->GetComponent<DebugConsole>();
        canvas = root->GetComponent<platform::ui::Canvas>();
        ASSERT_NE(console, nullptr);
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(console->text);
    }
    DebugConsole* console = nullptr;
    platform::ui::Canvas* canvas = nullptr;
};

TEST_F(DebugConsoleTest, ShowsTheLinesWrittenWhileItLivesOnlyWhileItsCanvasIsOn) {
    Log::Info("hello");
    Log::Warning("careful");
    Frames(1);
    EXPECT_EQ(console->text->GetText(), "hello\n[W] careful\n");

    // Hiding stops only the text refresh: the error below still lands in Lines(), and the text
    // catches up in the first frame after the canvas is back on.
    canvas->SetEnabled(false);
    Log::Error("broken");
    Frames(1);
    EXPECT_EQ(console->text->GetText(), "hello\n[W] careful\n") << "a hidden console leaves its text alone";
    EXPECT_EQ(console->Lines().back(), "[E] broken");

    canvas->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(console->text->GetText(), "hello\n[W] careful\n[E] broken\n");
}

TEST_F(DebugConsoleTest, KeepsOnlyTheLatestLines) {
    for (std::size_t i = 0; i < DebugConsole::kMaxLines + 50; ++i) Log::Info("line " + std::to_string(i));
    const auto lines = console->Lines();
    ASSERT_EQ(lines.size(), DebugConsole::kMaxLines);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line " + std::to_string(DebugConsole::kMaxLines + 49));
}

}  // namespace
