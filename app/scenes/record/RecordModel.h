#pragma once

#include <memory>

#include "app/core/PageModel.h"
#include "platform/di/IDisposable.h"
#include "platform/di/Inject.h"
#include "platform/media/AudioClip.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/rx/ReactiveDictionary.h"
#include "platform/rx/ReactiveProperty.h"

namespace zorp::Scene::Record::Model {

// The Record scene's state: which page is on screen, whether a recording runs or plays, the
// seconds left of a running recording, and each page's recording.
class RecordModel : public platform::di::IDisposable {
  public:
    using AudioClip = platform::media::AudioClip;
    using Inject = platform::di::Ctor<Project::Model::PageModel&>;

    explicit RecordModel(Project::Model::PageModel& pageModel);
    RecordModel(const RecordModel&) = delete;
    RecordModel& operator=(const RecordModel&) = delete;

    // Once, when Init has filled Records, then completes.
    platform::rx::Observable<platform::rx::Unit> OnInitialized() const { return _initialized.AsObservable(); }
    // A move to a lower / higher page was requested (sent before CurrentPage changes).
    platform::rx::Observable<platform::rx::Unit> OnPrevious() const { return _previous.AsObservable(); }
    platform::rx::Observable<platform::rx::Unit> OnNext() const { return _nextPage.AsObservable(); }

    platform::rx::ReactiveProperty<int> TotalPages{13};
    platform::rx::ReactiveProperty<int> CurrentPage{1};
    platform::rx::ReactiveProperty<bool> Recording{false};
    platform::rx::ReactiveProperty<bool> Playing{false};
    platform::rx::ReactiveProperty<int> Countdown;
    platform::rx::ReactiveDictionary<int, std::shared_ptr<AudioClip>> Records;

    // Every page holds a live clip.
    bool AllRecorded() const;
    static bool IsLive(const std::shared_ptr<AudioClip>& clip) { return clip && clip->IsAlive(); }

    void Init();
    // Starts recording the current page; false (and nothing runs) when the microphone did not
    // start, for example because there is none.
    bool StartRecord();
    // Ends the running recording whatever the microphone hands back: a clip is saved as the page's
    // recording and attached to it; without one the page keeps its old recording.
    void StopRecord();

    void GotoPage(int page);
    void PreviousPage() { GotoPage(CurrentPage.Value() - 1); }
    void NextPage() { GotoPage(CurrentPage.Value() + 1); }

    // Leaving the scene mid-recording ends the microphone and the ticker and keeps the page's
    // old recording and file.
    void Dispose() override;

  private:
    platform::rx::Subject<platform::rx::Unit> _initialized;
    platform::rx::Subject<platform::rx::Unit> _previous;
    platform::rx::Subject<platform::rx::Unit> _nextPage;
    Project::Model::PageModel& _pageModel;
    platform::rx::Disposable _countdownDisposable;
    std::shared_ptr<AudioClip> _recordClip;
};

}  // namespace zorp::Scene::Record::Model
