#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/Object.h"

namespace platform::ar {

class ObjectTracker;

// A dataset as the scene sees it, made by ObjectTracker::CreateDataSet. Loading reads the files
// and gives every target a new scene object named "New Game Object" carrying an
// ImageTargetBehaviour; activating it makes the tracker look for its targets.
class DataSet {
  public:
    // Where Load looks: the packaged data ("<StreamingAssetsPath>/ArTrack/<name>.xml") or an
    // absolute path of the ".xml" file.
    enum class StorageType { App, Absolute };

    static constexpr const char* kFolder = "ArTrack";

    // False, with a log line, when the files are missing or unreadable, or when it holds data already.
    bool Load(const std::string& nameOrPath, StorageType storage = StorageType::App);
    bool IsLoaded() const { return data_ != nullptr; }
    // The dataset's own name once loaded.
    std::string Name() const { return data_ ? data_->Name() : std::string(); }
    const std::shared_ptr<const Dataset>& Data() const { return data_; }
    bool IsActive() const { return active_; }

    // The target objects made by Load that still exist, in the dataset's order.
    std::vector<ImageTargetBehaviour*> GetTrackables() const;

    // The packaged location of a dataset name.
    static std::string PackagedPath(const std::string& name);

  private:
    friend class ObjectTracker;
    DataSet() = default;

    std::shared_ptr<const Dataset> data_;
    std::vector<engine::Handle<ImageTargetBehaviour>> trackables_;
    bool active_ = false;
};

}  // namespace platform::ar
