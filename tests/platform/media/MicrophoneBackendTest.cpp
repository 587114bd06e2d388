/*
 * Drives the static Microphone through a fake capture backend, so device choice, delivery into the
 * clip, wrapping and closing can be checked without sound hardware. A test starts a capture,
 * queues samples with Hear and runs a frame before it looks at the clip or the position. The
 * fake's opened and closed records show what Microphone asked of the backend. Fixture and
 * Microphone work with the same fake, so a test can change its answers between two calls.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/media/Microphone.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::media::Microphone;
using platform::media::MicrophoneBackend;

// A capture device as a sound system has one: it opens at a rate, hands over what it heard in
// chunks of its own size, and can refuse to open.
class FakeDevice : public MicrophoneBackend {
  public:
    std::vector<std::string> devices{"USB Mic", "Headset"};
    bool refuse = false;
    std::map<std::string, int> opened;  // device -> rate
    std::vector<std::string> closed;
    // One queue serves every device name, so the first open device that is read takes all of it.
    std::vector<float> pending;  // what the device heard since the last read

    std::vector<std::string> Devices() override { return devices; }
    int Open(const std::string& device, int frequency) override {
        // A refusal returns before the device is recorded, so opened lists only captures that did
        // start.
        if (refuse) return 0;
        opened[device] = frequency;
        return 1;
    }
    void Read(const std::string& device, std::vector<float>& out) override {
        // Samples queued while the device is not open stay in pending and wait for the first read
        // after an open.
        if (!opened.count(device)) return;
        // Appends to out and then empties the queue, so each sample is handed over once.
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }
    void Close(const std::string& device) override {
        opened.erase(device);
        // Keeps order and repeats, which lets a test count closes of the same device.
        closed.push_back(device);
    }
    // Queues a rising ramp, so a value tells its place in the stream: Hear(30, 1) gives 1 to 30,
    // and Hear(20, 31) carries on with 31 to 50.
    void Hear(int frames, float first) {
        for (int i = 0; i < frames; ++i) pending.push_back(first + static_cast<float>(i));
    }
};

class MicrophoneBackendTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        Microphone::SetBackend(device);
    }
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
};

TEST_F(MicrophoneBackendTest, TheDevicesCaptureIntoTheClipAtTheAskedRate) {
    EXPECT_EQ(Microphone::Devices(), device->devices);
    const auto clip = Microphone::Start("", false, 2, 100);  // the first device
    ASSERT_TRUE(clip);
    EXPECT_EQ(device->opened, (std::map<std::string, int>{{"USB Mic", 100}}));
    // 2 seconds at 100 Hz.
    EXPECT_EQ(clip->Samples(), 200);
    EXPECT_EQ(clip->Channels(), 1);
    device->Hear(30, 1.0f);
    Frames(1);
    device->Hear(20, 31.0f);
    Frames(1);
    EXPECT_EQ(Microphone::GetPosition("USB Mic"), 50) << "what the device heard, not frame time";
    EXPECT_FLOAT_EQ(clip->Data()[0], 1.0f);
    EXPECT_FLOAT_EQ(clip->Data()[49], 50.0f);
    Microphone::End("USB Mic");
    EXPECT_EQ(device->closed, (std::vector<std::string>{"USB Mic"}));
    EXPECT_FALSE(Microphone::IsRecording("USB Mic"));
}

TEST_F(MicrophoneBackendTest, AFullPlainBufferEndsTheCaptureAndALoopingOneWraps) {
    const auto plain = Microphone::Start("USB Mic", false, 1, 10);
    device->Hear(25, 1.0f);
    Frames(1);
    EXPECT_FALSE(Microphone::IsRecording("USB Mic"));
    EXPECT_EQ(device->closed, (std::vector<std::string>{"USB Mic"}));
    EXPECT_FLOAT_EQ(plain->Data()[9], 10.0f) << "only what fits";

    const auto ring = Microphone::Start("Headset", true, 1, 10);
    device->Hear(25, 1.0f);
    Frames(1);
    EXPECT_TRUE(Microphone::IsRecording("Headset"));
    // 25 samples into a ring of 10 make two full laps and 5 more, so the next write goes to index
    // 5. Indexes 0 to 4 then hold 21 to 25, and 5 to 9 still hold 16 to 20 from the lap before.
    EXPECT_EQ(Microphone::GetPosition("Headset"), 5);
    EXPECT_FLOAT_EQ(ring->Data()[4], 25.0f);
    EXPECT_FLOAT_EQ(ring->Data()[5], 16.0f);
}

TEST_F(MicrophoneBackendTest, ADeviceThatCannotCaptureOrIsGoneGivesNoClipAndAClearLine) {
    device->refuse = true;
    EXPECT_EQ(Microphone::Start("USB Mic", false, 1, 44100), nullptr);
    EXPECT_TRUE(log.Contains("cannot capture"));
    device->refuse = false;
    device->devices.clear();  // unplugged
    EXPECT_EQ(Microphone::Start("", false, 1, 44100), nullptr);
    EXPECT_TRUE(log.Contains("no microphone device"));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
}

TEST_F(MicrophoneBackendTest, ARestartClosesTheOldCaptureAndTestDevicesReplaceTheBackEnd) {
    Microphone::Start("USB Mic", false, 1, 100);
    Microphone::Start("USB Mic", false, 1, 200);
    EXPECT_EQ(device->closed, (std::vector<std::string>{"USB Mic"}));
    // The close has to come before the new open: the fake erases by name, so the other order would
    // drop the new entry and at() would throw.
    EXPECT_EQ(device->opened.at("USB Mic"), 200);
    Microphone::SetTestDevices({"Test Microphone"});
    EXPECT_EQ(device->closed.size(), 2u) << "the running capture is closed";
    EXPECT_EQ(Microphone::Devices(), (std::vector<std::string>{"Test Microphone"}));
}

}  // namespace
