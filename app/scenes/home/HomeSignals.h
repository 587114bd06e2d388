#pragma once

// The Home scene's signals; none carries data.
namespace zorp::Scene::Home::Robot::Signal {
struct GotoLockPanelSignal {};
struct GotoUserPanelSignal {};
// Declared for the scene; nothing fires or handles it.
struct CloseRobotSignal {};
}  // namespace zorp::Scene::Home::Robot::Signal

namespace zorp::Scene::Home::Lock::Signal {
struct GotoInputPanelSignal {};
struct GotoModifyPanelSignal {};
struct GotoForgetPanelSignal {};
struct GotoRetrievePanelSignal {};
struct GotoSettingPanelSignal {};
}  // namespace zorp::Scene::Home::Lock::Signal

// Short names for code inside presenters, whose own member Signal hides these namespaces.
namespace zorp::Scene::Home {
namespace RobotSignal = Robot::Signal;
namespace LockSignal = Lock::Signal;
}  // namespace zorp::Scene::Home
