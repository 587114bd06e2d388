#pragma once

#include <functional>
#include <memory>

#include "app/core/PageModel.h"
#include "app/scenes/cloud/CaptureView.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "platform/di/Inject.h"
#include "platform/di/SignalBus.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/Object.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture2D.h"
#include "platform/rx/Disposable.h"

namespace zorp::Scene::Cloud::presenter {

// Makes a page's picture: shows the page (and its model) of the row that asked, and on submit
// saves what the screen shows over the page as its 1024 x 768 picture before announcing it.
class CapturePresenter : public platform::di::IInitializable, public platform::di::IDisposable {
  public:
    static constexpr int PictureWidth = 1024;
    static constexpr int PictureHeight = 768;
    using TextureCallback = std::function<void(std::shared_ptr<platform::engine::Texture2D>)>;

    using Inject =
        platform::di::Ctor<platform::di::SignalBus&, view::CaptureView&, Project::Model::PageModel&>;
    CapturePresenter(platform::di::SignalBus& signal, view::CaptureView& view,
                     Project::Model::PageModel& pageModel);

    void Initialize() override;
    void Dispose() override;
    void Show(bool instantAction);
    void Hide(bool instantAction);

    // Captures the page at the end of the frame, scales it to 1024 x 768 and writes it as the
    // page's picture file; `callback` gets the scaled picture only once the file is written. A
    // failed write is logged and `callback` is not called.
    void SavePicture(TextureCallback callback);
    // The whole of `rt` as a new ARGB32 texture without mipmaps.
    static std::shared_ptr<platform::engine::Texture2D> ToTexture2D(
        const std::shared_ptr<platform::engine::RenderTexture>& rt);

  private:
    platform::di::SignalBus& _signalBus;
    platform::engine::Handle<view::CaptureView> _view;
    platform::rx::CompositeDisposable _disposables;
    platform::engine::Lifetime _lifetime;
};

}  // namespace zorp::Scene::Cloud::presenter
