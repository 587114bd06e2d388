/*
 * Holds the scene's page and recording state and changes it through reactive properties that
 * others observe. Init copies the stored recordings into Records; StartRecord and StopRecord
 * bracket one take, with a ticker counting the seconds down between them. A finished clip goes to
 * the file, to Records and to the page model, so the three stay in step. Page moves pass through
 * GotoPage, which announces the direction before changing the page.
 */
#include "app/scenes/record/RecordModel.h"

#include <algorithm>
#include <string>

#include "app/helpers/FileHelper.h"
#include "app/helpers/RecordHelper.h"
#include "platform/engine/Log.h"
#include "platform/rx/FrameStreams.h"
#include "platform/rx/Operators.h"

namespace zorp::Scene::Record::Model {

using platform::engine::Log;
using Project::Helper::FileHelper;
using Project::Helper::RecordHelper;

RecordModel::RecordModel(Project::Model::PageModel& pageModel)
    : Countdown(RecordHelper::LengthSec), _pageModel(pageModel) {}

bool RecordModel::AllRecorded() const {
    // True for an empty Records as well, so the answer means nothing before Init has filled it.
    return std::all_of(Records.begin(), Records.end(),
                       [](const auto& entry) { return IsLive(entry.second); });
}

void RecordModel::Init() {
    TotalPages.SetValue(_pageModel.TotalPages());
    Log::Info("RecordModel.Init() => TotalPages: " + std::to_string(TotalPages.Value()));
    for (int page = 1; page <= TotalPages.Value(); ++page) {
        std::shared_ptr<AudioClip> clip = _pageModel.GetRecord(page);
        // Pages without a recording are entered with a null clip, so Records has a key for each
        // page and AllRecorded counts the gaps.
        Records.Set(page, clip);
        Log::Info(std::to_string(page) + ", record:" + (clip ? clip->ToString() : std::string("null")));
    }
    _initialized.OnNext();
    _initialized.OnCompleted();
}

bool RecordModel::StartRecord() {
    RecordHelper::LengthSec = 30;
    Countdown.SetValue(RecordHelper::LengthSec);
    // Set before the microphone starts, so observers see true and then false when the start fails.
    Recording.SetValue(true);
    RecordHelper::StartRecording(RecordHelper::LengthSec);
    if (!RecordHelper::IsRecording()) {
        // No microphone (or it would not start): nothing runs, so the controls come back at once.
        Recording.SetValue(false);
        return false;
    }
    _countdownDisposable.Dispose();
    // One tick a second, at most LengthSec of them: from 30 the value reaches 0 after 30 ticks and
    // stops there. The ticker does not end the recording; StopRecord does.
    _countdownDisposable =
        (platform::rx::Interval(1.0) | platform::rx::Take(RecordHelper::LengthSec))
            .Subscribe([this](const std::int64_t&) { Countdown.SetValue(Countdown.Value() - 1); });
    return true;
}

void RecordModel::StopRecord() {
    _countdownDisposable.Dispose();
    RecordHelper::StopRecording([this](std::shared_ptr<AudioClip> clip) {
        Log::Info("record clip length: " + std::to_string(clip->Length()));
        _recordClip = clip;
        // The clip is filed under the page that is current when this callback runs, so the page
        // must not change during a take.
        const int page = CurrentPage.Value();
        FileHelper::SaveRecordClip(page, clip);
        Records.Set(page, clip);
        _pageModel.SetRecord(page, clip);
    });
    // Whatever the microphone handed back, the recording is over.
    Recording.SetValue(false);
}

void RecordModel::GotoPage(int page) {
    if (page == CurrentPage.Value()) return;
    // The direction comes from the requested page, before clamping: on page 13 of 13, NextPage
    // asks for 14, sends _nextPage and still ends on 13.
    if (page > CurrentPage.Value()) {
        _nextPage.OnNext();
    } else {
        _previous.OnNext();
    }
    // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when it lies
    // below the lower one; with no pages the result is 1.
    CurrentPage.SetValue(std::clamp(page, 1, std::max(1, TotalPages.Value())));
}

void RecordModel::Dispose() {
    _countdownDisposable.Dispose();
    if (Recording.Value()) {
        Log::Info("RecordModel: the scene closes mid-recording; the take is dropped");
        // The empty callback stores nothing, unlike the one in StopRecord.
        RecordHelper::StopRecording({});
        Recording.SetValue(false);
    }
}

}  // namespace zorp::Scene::Record::Model
