/*
 * Follows named game events from their sending to whatever reacts to them: plain listeners, a UI
 * button that sends them on a click, and a graph that changes its active node. Delivery happens
 * inside SendEvent, so the tests check results right after it without running a frame. Entering a
 * graph's start node does need a frame, which is why the tests that rely on that node run one
 * first. Callbacks append to shared lists, and the expected lists check both content and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GameEventMessage.h"
#include "platform/ui/GraphController.h"
#include "platform/ui/UIButton.h"
#include "tests/platform/ui/UiFixture.h"

namespace uitest {
namespace {

class MessagesTest : public UiTest {};

TEST_F(MessagesTest, EveryListenerGetsEveryEventInOrderUntilRemoved) {
    std::vector<std::string> heard;
    engine::GameObject* sender = engine::GameObject::Create("Sender");
    // Declared before the first listener because that one captures it by reference; it receives
    // the real id only after the second listener is added.
    engine::HookId second = 0;
    const engine::HookId first = ui::GameEventMessage::AddListener([&](const ui::GameEventMessage& m) {
        heard.push_back("1:" + m.EventName() + (m.HasSource() ? "@" + m.Source()->Name() : ""));
        // Listeners run in the order they were added, so this removal happens while the first
        // event is still on its way to the second listener, which then hears nothing at all.
        ui::GameEventMessage::RemoveListener(second);  // takes effect at once
    });
    second = ui::GameEventMessage::AddListener(
        [&](const ui::GameEventMessage& m) { heard.push_back("2:" + m.EventName()); });
    ui::GameEventMessage::SendEvent("StartRead", sender);
    ui::GameEventMessage::RemoveListener(first);
    ui::GameEventMessage::SendEvent("BackToHome");
    // By the second event both listeners are gone, so only one entry remains.
    EXPECT_EQ(heard, (std::vector<std::string>{"1:StartRead@Sender"}));
}

TEST_F(MessagesTest, AUIButtonSendsItsGameEventsOnClick) {
    std::vector<std::string> heard;
    ui::GameEventMessage::AddListener([&](const ui::GameEventMessage& m) {
        // The source can be null, so it is checked before its name is read.
        heard.push_back(m.EventName() + "@" + (m.Source() ? m.Source()->Name() : "none"));
    });
    ui::Canvas* canvas = MakeCanvas();
    ui::Image* image = Make("StartButton", canvas->Transform(), {500, 500}, {200, 100});
    image->GameObject()->AddComponent<ui::Button>();
    auto* uiButton = image->GameObject()->AddComponent<ui::UIButton>();
    uiButton->SetGameEventsOnClick({"StartRead"});
    int clicks = 0;
    // Writes to the same list as the listener, which shows that the game event goes out before the
    // click's own subscribers run.
    uiButton->OnClick().Subscribe([&] {
        ++clicks;
        heard.push_back("trigger");
    });
    Frames(1);
    user.Tap(*image);
    EXPECT_EQ(heard, (std::vector<std::string>{"StartRead@StartButton", "trigger"}));
    uiButton->SetInteractable(false);
    user.Tap(*image);
    // The tap on the button that is not interactable adds no click to the first one.
    EXPECT_EQ(clicks, 1);
}

// Builds a graph of three nodes that log their entering and leaving. No transition leads to
// ShipOpen, so it can be reached only by name.
class GraphTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        graph = engine::GameObject::Create("Graph")->AddComponent<ui::GraphController>();
        graph->SetControllerName("HomeGraph");
        for (const char* node : {"Start", "Login", "ShipOpen"}) {
            // The callbacks run long after this loop, so each keeps its own copy of the name.
            const std::string name = node;
            graph->AddNode(
                name, [this, name] { steps.push_back("enter " + name); },
                [this, name] { steps.push_back("exit " + name); });
        }
        graph->AddTransition("Start", "NotLogin", "Login");
        // A transition from kAnyNode applies whichever node is active, so "Reset" leads back to
        // Start from Login as well.
        graph->AddTransition(ui::GraphController::kAnyNode, "Reset", "Start");
        graph->SetStartNode("Start");
    }
    ui::GraphController* graph = nullptr;
    std::vector<std::string> steps;
};

TEST_F(GraphTest, TheStartNodeIsEnteredAtStartAndGameEventsFollowTransitions) {
    EXPECT_EQ(ui::GraphController::Get("HomeGraph"), graph);
    EXPECT_EQ(ui::GraphController::Get("Other"), nullptr);
    Frames(1);
    EXPECT_EQ(graph->ActiveNodeName(), "Start");
    ui::GameEventMessage::SendEvent("NotLogin");
    ui::GameEventMessage::SendEvent("NotLogin");  // no transition from Login on it
    EXPECT_EQ(graph->ActiveNodeName(), "Login");
    ui::GameEventMessage::SendEvent("Reset");
    // The second "NotLogin" arrives while Login is active and leaves no trace: neither an exit nor
    // a repeated entry.
    EXPECT_EQ(steps, (std::vector<std::string>{"enter Start", "exit Start", "enter Login", "exit Login",
                                               "enter Start"}));
}

TEST_F(GraphTest, GoToNodeMovesByNameAndRefusesUnknownNodes) {
    EXPECT_TRUE(ui::GraphController::Get("HomeGraph")->GoToNode("ShipOpen"));
    Frames(1);  // a node entered before the start keeps the start node out
    EXPECT_EQ(graph->ActiveNodeName(), "ShipOpen");
    // Going to the node that is already active succeeds but runs no callbacks, so the log below
    // holds a single entry.
    EXPECT_TRUE(graph->GoToNode("ShipOpen"));
    EXPECT_FALSE(graph->GoToNode("Nowhere"));
    EXPECT_EQ(graph->ActiveNodeName(), "ShipOpen");
    EXPECT_EQ(steps, (std::vector<std::string>{"enter ShipOpen"}));
    EXPECT_TRUE(log.Contains("no node named 'Nowhere'"));
}

TEST_F(GraphTest, ADisabledGraphIgnoresEventsAndCannotBeFound) {
    Frames(1);
    graph->SetEnabled(false);
    // From Start this event would lead to Login if the graph were enabled.
    ui::GameEventMessage::SendEvent("NotLogin");
    EXPECT_EQ(graph->ActiveNodeName(), "Start");
    EXPECT_EQ(ui::GraphController::Get("HomeGraph"), nullptr);
}

}  // namespace
}  // namespace uitest
