// Cost of one frame of the loop: empty, and with a busy scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

namespace {

using platform::engine::Behaviour;
using platform::engine::FrameLoop;
using platform::engine::GameObject;

constexpr double kStep = 1.0 / 60.0;

// The least work an Update can do, so the time measured is mostly the loop's cost of calling it.
class Counter : public Behaviour {
public:
    long updates = 0;

protected:
    void Update() override { ++updates; }
};

// Fires its subject once a frame.
class Emitter : public Behaviour {
public:
    platform::rx::Subject<int> subject;

protected:
    // Each subscriber runs inside this call, so the cost of delivery falls within the frame's
    // update.
    void Update() override { subject.OnNext(frame_++); }

private:
    int frame_ = 0;
};

// The loop is reset before and after, so no objects carry over between benchmarks.
void BM_EmptyFrame(benchmark::State& state) {
    platform::engine::Log::SetEcho(false);
    FrameLoop::Get().Reset();
    for (auto _ : state) FrameLoop::Get().Step(kStep);
    FrameLoop::Get().Reset();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithUpdatesAndSubscriptions(benchmark::State& state) {
    platform::engine::Log::SetEcho(false);
    FrameLoop::Get().Reset();
    const int count = static_cast<int>(state.range(0));
    GameObject* root = GameObject::Create("Root");
    for (int i = 0; i < count; ++i) GameObject::Create("Counter", root)->AddComponent<Counter>();
    auto* emitter = GameObject::Create("Emitter")->AddComponent<Emitter>();
    long received = 0;
    platform::rx::CompositeDisposable subscriptions;
    // All the subscriptions share one subject, so a single OnNext reaches count handlers.
    for (int i = 0; i < count; ++i) {
        emitter->subject.AsObservable()
            .Subscribe([&received](const int&) { ++received; })
            .AddTo(subscriptions);
    }
    FrameLoop::Get().Step(kStep);  // starts everything
    for (auto _ : state) FrameLoop::Get().Step(kStep);
    benchmark::DoNotOptimize(received);
    // One item is a counter update or a delivered value: with count at 1000, a frame makes 2000.
    // The emitter's own update is left out.
    state.SetItemsProcessed(state.iterations() * count * 2);
    // The subscriptions end while the emitter and its subject still exist, ahead of the reset.
    subscriptions.Dispose();
    FrameLoop::Get().Reset();
}
BENCHMARK(BM_FrameWithUpdatesAndSubscriptions)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
