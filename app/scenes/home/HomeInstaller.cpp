/*
 * Fills the Home scene's container with what its presenters work with. It declares the signals,
 * binds the views that already exist as instances, then the panels found below the robot's object,
 * and last the presenters, which the container makes itself. Views and panels come from the
 * scene's objects, so this code creates none of them. A new panel type needs a BindPanels line
 * and, if it has a presenter, a binding for that too.
 */
#include "app/scenes/home/HomeInstaller.h"

#include "app/scenes/home/HomePresenter.h"
#include "app/scenes/home/HomeSignals.h"
#include "app/scenes/home/HomeView.h"
#include "app/scenes/home/circle/CircleView.h"
#include "app/scenes/home/guide/GuidePageView.h"
#include "app/scenes/home/lock/LockPanels.h"
#include "app/scenes/home/lock/LockPresenters.h"
#include "app/scenes/home/robot/RobotPresenter.h"
#include "app/scenes/home/robot/RobotView.h"
#include "app/scenes/home/user/ConnectPanel.h"
#include "app/scenes/home/user/DetailPanel.h"
#include "app/scenes/home/user/LoginPanel.h"
#include "app/scenes/home/user/UserPanel.h"
#include "app/scenes/home/user/UserPresenters.h"
#include "app/scenes/home/wheel/WheelPresenter.h"
#include "app/scenes/home/wheel/WheelView.h"
#include "platform/di/Container.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/GameObject.h"

namespace zorp::Scene::Home {

namespace {

// Every panel of type T below the robot's object (not the robot itself), under its own type.
template <class T>
void BindPanels(platform::di::Container& container, Robot::RobotView& robot) {
    // The search starts at the robot's own object, so it can return the robot itself as well as
    // the panels under it.
    for (T* panel : robot.GameObject()->GetComponentsInChildren<T>(true)) {
        // T and RobotView are different types, so both pointers are brought to their common
        // BasePanel before they are compared. The robot is left out because the installer binds it
        // under its own type; a second binding here would offer it as one of its own panels.
        if (static_cast<BasePanel*>(panel) == static_cast<BasePanel*>(&robot)) continue;
        // Runs once for each panel found: two panels of one type give two bindings of T, and none
        // gives no binding.
        container.BindInterfacesAndSelfTo<T>().FromInstance(panel);
    }
}

}  // namespace

void HomeInstaller::InstallBindings(platform::di::Container& container) {
    // The signals are declared ahead of the presenter bindings, so they are known to the container
    // before any presenter is made from it.
    container.DeclareSignal<RobotSignal::CloseRobotSignal>();
    container.DeclareSignal<RobotSignal::GotoLockPanelSignal>();
    container.DeclareSignal<RobotSignal::GotoUserPanelSignal>();
    container.DeclareSignal<LockSignal::GotoInputPanelSignal>();
    container.DeclareSignal<LockSignal::GotoModifyPanelSignal>();
    container.DeclareSignal<LockSignal::GotoForgetPanelSignal>();
    container.DeclareSignal<LockSignal::GotoRetrievePanelSignal>();
    container.DeclareSignal<LockSignal::GotoSettingPanelSignal>();

    // These are members of the installer, set before it runs; the container is given the existing
    // objects and does not construct them.
    container.BindInterfacesAndSelfTo<HomeView>().FromInstance(homeView);
    container.BindInterfacesAndSelfTo<Wheel::WheelView>().FromInstance(wheelView);
    container.BindInterfacesAndSelfTo<Circle::CircleView>().FromInstance(circleView);
    container.BindInterfacesAndSelfTo<Guide::GuidePageView>().FromInstance(guidePageView);
    container.BindInterfacesAndSelfTo<Robot::RobotView>().FromInstance(robotView);

    // BindPanels takes the robot by reference, so the pointer is checked before it is
    // dereferenced. Without a robot there is no object to search and no panel gets bound.
    if (robotView) {
        BindPanels<User::View::UserPanel>(container, *robotView);
        BindPanels<User::View::LoginPanel>(container, *robotView);
        BindPanels<User::View::ConnectPanel>(container, *robotView);
        BindPanels<User::View::DetailPanel>(container, *robotView);
        BindPanels<Lock::View::LockPanel>(container, *robotView);
        BindPanels<Lock::View::FirstPanel>(container, *robotView);
        BindPanels<Lock::View::InputPanel>(container, *robotView);
        BindPanels<Lock::View::ForgetPanel>(container, *robotView);
        BindPanels<Lock::View::ModifyPanel>(container, *robotView);
        BindPanels<Lock::View::RetrievePanel>(container, *robotView);
        BindPanels<Lock::View::SettingPanel>(container, *robotView);
    }

    // Presenters have no instance yet, so they are bound by type. AsSingle makes one of each and
    // shares it with whoever asks, so a presenter's state exists once per container.
    container.BindInterfacesAndSelfTo<User::Presenter::UserPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<User::Presenter::LoginPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<User::Presenter::DetailPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<User::Presenter::ConnectPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::LockPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::FirstPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::InputPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::ForgetPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::ModifyPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::RetrievePanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Lock::Presenter::SettingPanelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<HomePresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Wheel::WheelPresenter>().AsSingle();
    container.BindInterfacesAndSelfTo<Robot::RobotPresenter>().AsSingle();
}

}  // namespace zorp::Scene::Home
