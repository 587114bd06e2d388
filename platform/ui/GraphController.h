#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/FrameLoop.h"
#include "platform/rx/Observable.h"

namespace platform::ui {

// A navigation graph of named nodes for one part of the UI, found by its controller name. Entering
// a node runs its enter action (after the left node's exit action); game events move along the
// transitions of the active node (a transition from "" leaves any node). The start node is
// entered when the controller starts, unless a node was entered before.
class GraphController : public engine::Behaviour {
  public:
    static constexpr const char* kAnyNode = "";

    const std::string& ControllerName() const { return controllerName_; }
    void SetControllerName(std::string name) { controllerName_ = std::move(name); }

    void AddNode(std::string name, std::function<void()> onEnter = {}, std::function<void()> onExit = {});
    void AddTransition(std::string fromNode, std::string gameEvent, std::string toNode);
    void SetStartNode(std::string name) { startNode_ = std::move(name); }

    // False (with a warning) for a node the graph does not have; the active node is kept then.
    // Going to the active node does nothing.
    bool GoToNode(std::string_view name);
    const std::string& ActiveNodeName() const { return active_; }
    bool HasNode(std::string_view name) const;

    // The name of each node entered.
    rx::Observable<std::string> OnNodeEntered() const { return entered_.AsObservable(); }

    // The enabled controller of that name, or null.
    static GraphController* Get(std::string_view controllerName);

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Node {
        std::string name;
        std::function<void()> onEnter;
        std::function<void()> onExit;
    };
    struct Transition {
        std::string from;
        std::string gameEvent;
        std::string to;
    };
    const Node* FindNode(std::string_view name) const;

    std::string controllerName_;
    std::string startNode_;
    std::string active_;
    std::vector<Node> nodes_;
    std::vector<Transition> transitions_;
    engine::HookId listener_ = 0;
    rx::Subject<std::string> entered_;
};

}  // namespace platform::ui
