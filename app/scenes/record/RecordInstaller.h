#pragma once

#include "platform/di/Installer.h"

namespace zorp::Scene::Record {

class RecordView;
namespace View {
class ControllerView;
class ItemView;
class PageView;
}  // namespace View

// The Record scene's context: its signals, the four views placed in the scene, the presenters
// (initialised in this order, the first one running the model's Init) and the model.
class RecordInstaller : public platform::di::Installer {
  public:
    RecordView* recordView = nullptr;
    View::ControllerView* controllerView = nullptr;
    View::ItemView* itemView = nullptr;
    View::PageView* pageView = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

// The Record scene has no settings of its own.
class RecordSettingsInstaller : public platform::di::Installer {
  public:
    void InstallBindings(platform::di::Container&) override {}
};

}  // namespace zorp::Scene::Record
