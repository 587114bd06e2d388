#pragma once

#include <memory>
#include <vector>

#include "app/core/PageData.h"
#include "platform/async/Task.h"
#include "platform/di/Inject.h"
#include "platform/rx/Observable.h"

namespace zorp::Project::Model {

// The book's pages for the whole run, with the child's saved picture and recording of each.
class PageModel {
  public:
    // Filled from the project settings asset: the pages in page order, the k-th with index k.
    struct Settings {
        std::vector<std::shared_ptr<SO::PageData>> pageDataList;
    };

    using Inject = platform::di::Ctor<const Settings&>;
    explicit PageModel(const Settings& settings);
    PageModel(const PageModel&) = delete;
    PageModel& operator=(const PageModel&) = delete;
    ~PageModel();

    // Once after every completed Init; no replay for later subscribers.
    platform::rx::Observable<platform::rx::Unit> OnInitialized() const;
    int TotalPages() const { return static_cast<int>(settings_.pageDataList.size()); }

    // Loads every page's stored picture and recording side by side and attaches them (none where
    // there is no file, replacing what was attached), then fires OnInitialized. Returns at once;
    // the loads resume on the main loop. Overlapping runs attach in the order they finish.
    void Init();

    // The page whose index is `index`; std::out_of_range (and no change) when no page has it.
    void SetPicture(int index, std::shared_ptr<platform::engine::Texture2D> picture);
    void SetRecord(int index, std::shared_ptr<platform::media::AudioClip> record);
    std::shared_ptr<platform::engine::Texture2D> GetPicture(int index) const;
    std::shared_ptr<platform::media::AudioClip> GetRecord(int index) const;

    // The settings' list itself, with the pages' run-time fields.
    const std::vector<std::shared_ptr<SO::PageData>>& GetPages() const { return settings_.pageDataList; }

  private:
    struct State;

    static platform::async::Task<void> LoadAll(std::shared_ptr<State> state,
                                               std::vector<std::shared_ptr<SO::PageData>> pages);
    SO::PageData& Page(int index) const;

    Settings settings_;
    std::shared_ptr<State> state_;
};

}  // namespace zorp::Project::Model
