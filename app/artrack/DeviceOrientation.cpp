/*
 * Keeps the flip and rotate flags of a RegionCapture in line with the screen's orientation. Start
 * copies the capture's flags, Update lets Apply choose new ones when the orientation changes, and
 * they are written back only if one of them differs.
 */
#include "app/artrack/DeviceOrientation.h"

#include "app/artrack/RegionCapture.h"

using platform::engine::Screen;
using platform::engine::ScreenOrientation;

void DeviceOrientation::Start() {
    if (auto* capture = GetComponent<RegionCapture>()) {
        FlipX = capture->FlipX;
        FlipY = capture->FlipY;
        Rotate90 = capture->Rotate90;
    }
    Orient = Screen::Orientation();
}

// Turning from Portrait to LandscapeLeft changes the flags from true, true, true to false, true,
// false. Other orientations keep the last flags.
void DeviceOrientation::Apply(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::LandscapeRight:
            FlipX = true, FlipY = false, Rotate90 = false;
            break;
        case ScreenOrientation::LandscapeLeft:
            FlipX = false, FlipY = true, Rotate90 = false;
            break;
        case ScreenOrientation::Portrait:
            FlipX = true, FlipY = true, Rotate90 = true;
            break;
        case ScreenOrientation::PortraitUpsideDown:
            FlipX = false, FlipY = false, Rotate90 = true;
            break;
        default:
            break;
    }
}

void DeviceOrientation::Update() {
    // Taken on entry, so only a change made by Apply below counts as one.
    FlipX_check = FlipX;
    FlipY_check = FlipY;
    Rotate90_check = Rotate90;
    const ScreenOrientation now = Screen::Orientation();
    if (!FrontCamera) {
        // Start has already stored the orientation, so without the Init test the first Apply would
        // wait for a turn of the device.
        if (now != Orient || !Init) {
            Apply(now);
            Orient = now;
            Init = true;
        }
    } else {
        Orient = now;
        Init = true;
    }
    if (FlipX == FlipX_check && FlipY == FlipY_check && Rotate90 == Rotate90_check) return;
    auto* capture = GetComponent<RegionCapture>();
    if (!capture) return;
    capture->FlipX = FlipX;
    capture->FlipY = FlipY;
    capture->Rotate90 = Rotate90;
    if (!CustomBackgroundMaterial) CustomBackgroundMaterial = capture->CustomBackgroundMaterial;
    if (CustomBackgroundMaterial) capture->GetYUVTextures();
}
