/*
 * Keeps named nodes and moves between them, either by a direct call or when a game event matches a
 * transition. Awake puts the controller in a shared list that Get searches, OnEnable hooks it to
 * the game events, OnDisable unhooks it, and OnDestroy takes it off the list. The start node and
 * its name have to be added before Start runs to be entered there. Both routes end in GoToNode,
 * which runs the actions and then reports the new node.
 */
#include "platform/ui/GraphController.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/ui/GameEventMessage.h"

namespace platform::ui {
namespace {

std::vector<engine::Handle<GraphController>>& Controllers() {
    static auto* controllers = [] {
        auto* created = new std::vector<engine::Handle<GraphController>>();
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *controllers;
}

}  // namespace

void GraphController::AddNode(std::string name, std::function<void()> onEnter, std::function<void()> onExit) {
    nodes_.push_back({std::move(name), std::move(onEnter), std::move(onExit)});
}

void GraphController::AddTransition(std::string fromNode, std::string gameEvent, std::string toNode) {
    transitions_.push_back({std::move(fromNode), std::move(gameEvent), std::move(toNode)});
}

const GraphController::Node* GraphController::FindNode(std::string_view name) const {
    for (const Node& node : nodes_) {
        if (node.name == name) return &node;
    }
    return nullptr;
}

bool GraphController::HasNode(std::string_view name) const {
    return FindNode(name) != nullptr;
}

bool GraphController::GoToNode(std::string_view name) {
    const Node* next = FindNode(name);
    if (!next) {
        engine::Log::Warning("GraphController '" + controllerName_ + "': no node named '" +
                             std::string(name) + "'");
        return false;
    }
    if (active_ == name) return true;
    // Copies: an action may change the graph.
    const std::function<void()> exit = FindNode(active_) ? FindNode(active_)->onExit : nullptr;
    const std::function<void()> enter = next->onEnter;
    // Set before the actions run, so an action that asks for the active node or moves on itself
    // starts from the new one.
    active_ = std::string(name);
    // An action may destroy this controller. The token is a local that can still be asked
    // afterwards, and no member is touched once it says dead.
    const engine::AliveToken alive = Token();
    if (exit) engine::RunLogged(exit, "Graph node exit");
    if (enter && alive.Alive()) engine::RunLogged(enter, "Graph node enter");
    if (alive.Alive()) entered_.OnNext(active_);
    return true;
}

GraphController* GraphController::Get(std::string_view controllerName) {
    for (const auto& handle : Controllers()) {
        GraphController* controller = handle.Get();
        if (controller && controller->IsActiveAndEnabled() && controller->controllerName_ == controllerName) {
            return controller;
        }
    }
    return nullptr;
}

void GraphController::Awake() {
    Controllers().emplace_back(this);
}

void GraphController::Start() {
    if (active_.empty() && !startNode_.empty()) GoToNode(startNode_);
}

void GraphController::OnEnable() {
    // The listener captures a handle rather than this, so an event that finds the controller gone
    // does nothing.
    const engine::Handle<GraphController> self(this);
    listener_ = GameEventMessage::AddListener([self](const GameEventMessage& message) {
        GraphController* graph = self.Get();
        if (!graph) return;
        // The first match in order of adding wins, and one event makes at most one move: with A to
        // B and B to C both on "next", one event sent at A stops at B.
        for (const Transition& t : graph->transitions_) {
            if (t.gameEvent != message.EventName()) continue;
            if (t.from != kAnyNode && t.from != graph->active_) continue;
            const std::string to = t.to;
            graph->GoToNode(to);
            return;
        }
    });
}

void GraphController::OnDisable() {
    GameEventMessage::RemoveListener(listener_);
    listener_ = 0;
}

void GraphController::OnDestroy() {
    std::erase_if(Controllers(), [this](const auto& h) { return !h || h.Get() == this; });
}

}  // namespace platform::ui
