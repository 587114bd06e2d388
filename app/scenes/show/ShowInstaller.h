#pragma once

#include "app/artrack/DynamicDataSetLoader.h"
#include "app/scenes/show/CountdownView.h"
#include "app/scenes/show/DescriptionView.h"
#include "app/scenes/show/PicturePreviewView.h"
#include "app/scenes/show/ScreenshotView.h"
#include "app/scenes/show/ShowView.h"
#include "platform/di/Installer.h"

namespace zorp::Scene::Show {

// The Show scene's context: the model, the loader and the views placed in the scene, the presenter
// and the page-object factory. The preview view is bound here too, as the scene data does.
class ShowInstaller : public platform::di::Installer {
  public:
    View::ShowView* showView = nullptr;
    View::DescriptionView* descriptionView = nullptr;
    View::ScreenshotView* screenshotView = nullptr;
    ArTrack::DynamicDataSetLoader* dataSetLoader = nullptr;
    View::CountdownView* countdownView = nullptr;
    scene::show::view::PicturePreviewView* picturePreviewView = nullptr;

    void InstallBindings(platform::di::Container& container) override;
};

}  // namespace zorp::Scene::Show
