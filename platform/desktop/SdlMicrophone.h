#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/media/Microphone.h"

namespace platform::desktop {

// The microphone back end on SDL's audio capture: the device list is SDL's capture devices, a
// capture opens its device at the asked rate (SDL converts), mono, and each frame the
// Microphone moves what was captured into its clip. Without capture devices the list is empty,
// which is the app's no-microphone path.
class SdlMicrophone : public media::MicrophoneBackend {
  public:
    ~SdlMicrophone() override;

    // Installs the back end when SDL's audio starts; false (the headless back end stays) otherwise.
    static bool Install();
    static void Uninstall();

    std::vector<std::string> Devices() override;
    int Open(const std::string& device, int frequency) override;
    void Read(const std::string& device, std::vector<float>& out) override;
    void Close(const std::string& device) override;

  private:
    std::map<std::string, unsigned> open_;  // device name -> SDL device id
    bool subsystem_ = false;
};

}  // namespace platform::desktop
