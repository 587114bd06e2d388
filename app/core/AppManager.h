#pragma once

#include "app/core/PageModel.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/rx/Disposable.h"

namespace zorp::Project::Manager {

// An app-lifetime object of the project context that holds no behaviour of its own yet.
class AppManager : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    using Inject = platform::di::Ctor<Model::PageModel&>;
    explicit AppManager(Model::PageModel& pageModel) : pageModel_(pageModel) {}

    void Initialize() override {}
    void Dispose() override { disposables_.Dispose(); }

  private:
    [[maybe_unused]] Model::PageModel& pageModel_;
    platform::rx::CompositeDisposable disposables_;
};

}  // namespace zorp::Project::Manager
