#pragma once

#include <memory>

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"

// The Cloud scene's signals, declared on its signal bus by CloudInstaller.
namespace zorp::Scene::Cloud::signal {

// The detail view's edit button: open the upload list.
struct OpenUploadViewSignal {};

// A page picture was saved (the file is already written): `Index` is the page number.
struct SubmitCaptureSignal {
    int Index = 0;
    std::shared_ptr<platform::engine::Texture2D> Picture;
};

// Leave the capture view without a picture.
struct CancelCaptureSignal {};

// Leave the upload list for the main screen.
struct CancelUploadSignal {};

// A row's capture button: capture page `Index`. `Background` is the row's thumbnail when the list
// was built (none without a picture); nobody reads it.
struct OpenCaptureSignal {
    int Index = 0;
    std::shared_ptr<platform::engine::Sprite> Background;
};

}  // namespace zorp::Scene::Cloud::signal
