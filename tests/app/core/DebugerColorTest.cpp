/*
 * Checks how a log line is built from a colour, a writer and a step, and how the writer's label
 * depends on whether it is a plain object, a scene object or a string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/DebugerColor.h"
#include "platform/engine/GameObject.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace labelled {
class Presenter {};
}  // namespace labelled

class DebugerColorTest : public testsupport::FrameTest {};

TEST_F(DebugerColorTest, TheLabelledLineNamesColourWriterAndStep) {
    EXPECT_EQ(DebugerColor::Line(DebugerColor::INITIALIZE, "Show", "Initialize"),
              "<color=#99FF00>Show : Initialize</color>");

    // The label is the type's qualified name without the enclosing unnamed namespace. A GameObject
    // gives its own name with the type in brackets, and a string is used as it stands.
    DebugerColor::Log(DebugerColor::DISPOSE, labelled::Presenter{}, "Dispose");
    auto* object = platform::engine::GameObject::Create("page01-rabbit-color");
    DebugerColor::Log(DebugerColor::EXCEPTION, *object, "boom");
    DebugerColor::Log(DebugerColor::NORMAL, "a writer by name", "shuffle");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "<color=#FF0066>labelled::Presenter : Dispose</color>",
                  "<color=#FF3300>page01-rabbit-color (platform::engine::GameObject) : boom</color>",
                  "<color=#FFCC00>a writer by name : shuffle</color>",
              }));
    EXPECT_EQ(log.Entries().front().level, platform::engine::LogLevel::Info);
}

}  // namespace
