#pragma once

namespace zorp::Scene::Record::Signal {

// The Record scene's signals, declared on its own bus; none carries data.
struct ClickStartSignal {};
struct ShowAskExitSignal {};
struct ShowCoverRecordSignal {};
struct ShowNoRecordSignal {};
struct ShowReadyRecordSignal {};
struct ShowTimeUpSignal {};
struct ShowCountdownSignal {};
struct CountdownCompletedSignal {};
// A record request, or a countdown's end, found no microphone to record from.
struct ShowNoMicrophoneSignal {};

}  // namespace zorp::Scene::Record::Signal
