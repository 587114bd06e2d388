/*
 * Loads the stored picture and recording of each page and attaches them to the shared PageData
 * objects. Init starts the LoadAll coroutine, which works on its own copies of the page list and
 * the shared State, so it does not need the model once it runs. The setters and getters go through
 * Page, which finds a page by its index field.
 */
#include "app/core/PageModel.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/DebugerColor.h"
#include "app/helpers/FileHelper.h"
#include "platform/async/Task.h"
#include "platform/engine/Log.h"

namespace zorp::Project::Model {
namespace {

using Helper::FileHelper;
using platform::async::Task;
using platform::engine::Log;
using platform::engine::Texture2D;
using platform::media::AudioClip;

// Log text for an asset; a page without a file has a null pointer, which must not be dereferenced.
template <class T>
std::string TextOf(const std::shared_ptr<T>& asset) {
    return asset ? DebugerColor::TextOf(*asset) : "null";
}

}  // namespace

// Shared with running loads, which may outlive the model.
struct PageModel::State {
    platform::rx::Subject<platform::rx::Unit> initialized;
    bool alive = true;
};

PageModel::PageModel(const Settings& settings) : settings_(settings), state_(std::make_shared<State>()) {}

// Running loads are not cancelled; the flag only keeps them from firing initialized later.
PageModel::~PageModel() {
    state_->alive = false;
}

platform::rx::Observable<platform::rx::Unit> PageModel::OnInitialized() const {
    return state_->initialized.AsObservable();
}

void PageModel::Init() {
    LoadAll(state_, settings_.pageDataList).Forget();
}

// Compares the index field, not the list position, and the first match wins. It can hand out a
// mutable page from a const method because the list holds pointers to non-const pages.
SO::PageData& PageModel::Page(int index) const {
    for (const auto& page : settings_.pageDataList) {
        if (page->index == index) return *page;
    }
    throw std::out_of_range("PageModel: the book has no page " + std::to_string(index));
}

void PageModel::SetPicture(int index, std::shared_ptr<Texture2D> picture) {
    Page(index).picture = std::move(picture);
}

void PageModel::SetRecord(int index, std::shared_ptr<AudioClip> record) {
    Page(index).record = std::move(record);
}

std::shared_ptr<Texture2D> PageModel::GetPicture(int index) const {
    return Page(index).picture;
}

std::shared_ptr<AudioClip> PageModel::GetRecord(int index) const {
    return Page(index).record;
}

// Static, with parameters taken by value: the coroutine frame then owns what it uses across the
// waits, where a reference or the model itself might be gone.
Task<void> PageModel::LoadAll(std::shared_ptr<State> state,
                              std::vector<std::shared_ptr<SO::PageData>> pages) {
    // Every load starts before any is awaited, so they run side by side.
    std::vector<Task<std::shared_ptr<Texture2D>>> pictureLoads;
    std::vector<Task<std::shared_ptr<AudioClip>>> recordLoads;
    for (const auto& page : pages) {
        pictureLoads.push_back(FileHelper::GetPicture(page->index));
        recordLoads.push_back(FileHelper::GetRecord(page->index));
    }
    // Results are collected in page order whichever load finishes first, so position i belongs to
    // pages[i] below.
    std::vector<std::shared_ptr<Texture2D>> pictures;
    for (const auto& load : pictureLoads) pictures.push_back(co_await load);
    std::vector<std::shared_ptr<AudioClip>> records;
    for (const auto& load : recordLoads) records.push_back(co_await load);

    Log::Info("records: " + std::to_string(records.size()));
    Log::Info("pictures: " + std::to_string(pictures.size()));
    // Pages change only after the last wait, in one go, so no other main-loop code sees half of
    // them replaced.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SO::PageData& page = *pages[i];
        page.picture = pictures[i];
        page.record = records[i];
        Log::Info("picture: " + std::to_string(page.index) + " -> " + TextOf(page.picture));
        Log::Info("record: " + std::to_string(page.index) + " -> " + TextOf(page.record));
    }
    // The pages are updated even if the model is gone, as others may share them; only the signal
    // is held back.
    if (state->alive) state->initialized.OnNext(platform::rx::Unit{});
}

}  // namespace zorp::Project::Model
