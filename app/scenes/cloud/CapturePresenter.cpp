/*
 * Joins the capture view to the scene's signals. An OpenCaptureSignal picks the page; a press on
 * submit runs from SavePicture through the view's end-of-frame read, the scaling and the file
 * write to a SubmitCaptureSignal that carries the picture. The page number lives in the view's
 * `currentIndex`, not here. Because the read finishes later than the press, each callback fetches
 * the view from its handle again and gives up if it is gone.
 */
#include "app/scenes/cloud/CapturePresenter.h"

#include <exception>
#include <string>

#include "app/helpers/FileHelper.h"
#include "app/helpers/ScreenshotHelper.h"
#include "app/scenes/cloud/CloudSignals.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rect.h"

namespace zorp::Scene::Cloud::presenter {

namespace engine = platform::engine;
using namespace signal;

CapturePresenter::CapturePresenter(platform::di::SignalBus& signal, view::CaptureView& view,
                                   Project::Model::PageModel&)
    : _signalBus(signal), _view(&view) {}

void CapturePresenter::Initialize() {
    _signalBus
        .Subscribe<OpenCaptureSignal>([this](const OpenCaptureSignal& open) {
            view::CaptureView* view = _view.Get();
            if (!view) return;
            view->currentIndex = open.Index;
            view->TogglePage(open.Index);
            view->ToggleModel(open.Index);
        })
        .AddTo(_disposables);
    view::CaptureView* view = _view.Get();
    if (!view) return;
    if (view->submitButton) {
        // The file and the signal name the same page, since both read `currentIndex` within one
        // callback run, with nothing waited for in between.
        view->submitButton->OnClick()
            .Subscribe([this] {
                SavePicture([this](std::shared_ptr<engine::Texture2D> picture) {
                    view::CaptureView* current = _view.Get();
                    if (!current) return;
                    _signalBus.Fire(SubmitCaptureSignal{current->currentIndex, std::move(picture)});
                });
            })
            .AddTo(_disposables);
    }
    if (view->cancelButton) {
        view->cancelButton->OnClick()
            .Subscribe([this] { _signalBus.Fire(CancelCaptureSignal{}); })
            .AddTo(_disposables);
    }
}

void CapturePresenter::Dispose() {
    // SavePicture's callback holds `this` and may still be waiting for the end of the frame, so
    // the lifetime that guards it ends along with the subscriptions.
    _lifetime.End();
    _disposables.Dispose();
}

void CapturePresenter::Show(bool instantAction) {
    if (view::CaptureView* view = _view.Get(); view && view->uiView) view->uiView->Show(instantAction);
}

void CapturePresenter::Hide(bool instantAction) {
    if (view::CaptureView* view = _view.Get(); view && view->uiView) view->uiView->Hide(instantAction);
}

void CapturePresenter::SavePicture(TextureCallback callback) {
    view::CaptureView* view = _view.Get();
    if (!view) return;
    view->GetBackgroundTexture(
        _lifetime.Guard([this, callback = std::move(callback)](std::shared_ptr<engine::Texture2D> texture) {
            view::CaptureView* current = _view.Get();
            if (!current || !texture) return;
            const int index = current->currentIndex;
            // The size read depends on the window, while the stored picture has a fixed one. The
            // scene's page is 960 x 720, so 1024 x 768 keeps its 4:3 shape.
            std::shared_ptr<engine::Texture2D> scaled =
                Project::Helper::ScreenshotHelper::Resize(*texture, PictureWidth, PictureHeight);
            texture.reset();  // the full-size read is not needed any more
            try {
                Project::Helper::FileHelper::SavePicture(index, *scaled);
            } catch (const std::exception& error) {
                engine::Log::Error("CapturePresenter: the picture of page " + std::to_string(index) +
                                   " was not saved: " + error.what());
                // Leaving here means no SubmitCaptureSignal, so the scene stays on the capture
                // screen and the user can submit again.
                return;
            }
            if (callback) callback(std::move(scaled));
        }));
}

std::shared_ptr<engine::Texture2D> CapturePresenter::ToTexture2D(
    const std::shared_ptr<engine::RenderTexture>& rt) {
    if (!rt) return nullptr;
    auto texture =
        std::make_shared<engine::Texture2D>(rt->Width(), rt->Height(), engine::TextureFormat::ARGB32, false);
    // ReadPixels takes its pixels from the active render target, which is shared state: `rt` is
    // made active just for the read and the former target is put back afterwards.
    auto active = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(rt);
    texture->ReadPixels(
        engine::Rect(0.0f, 0.0f, static_cast<float>(rt->Width()), static_cast<float>(rt->Height())), 0, 0);
    engine::RenderTexture::SetActive(std::move(active));
    texture->Apply();
    return texture;
}

}  // namespace zorp::Scene::Cloud::presenter
