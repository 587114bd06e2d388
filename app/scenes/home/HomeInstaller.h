#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Home {

class HomeView;
namespace Wheel {
class WheelView;
}
namespace Circle {
class CircleView;
}
namespace Guide {
class GuidePageView;
}
namespace Robot {
class RobotView;
}

// The Home scene's context: its signals, the five views and every panel under the robot as
// placed in the scene, then the presenters in the order their handlers must run.
class HomeInstaller : public platform::di::Installer {
  public:
    HomeView* homeView = nullptr;
    Wheel::WheelView* wheelView = nullptr;
    Circle::CircleView* circleView = nullptr;
    Guide::GuidePageView* guidePageView = nullptr;
    Robot::RobotView* robotView = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

// The Home scene has no settings of its own.
class HomeSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Home
