/*
 * Turns dataset files into scene objects: Load settles the path, has Dataset read and check the
 * files, then makes one object per target. It holds those objects through handles, so the scene
 * may destroy them and GetTrackables leaves them out.
 */
#include "platform/ar/DataSet.h"

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace platform::ar {

std::string DataSet::PackagedPath(const std::string& name) {
    return (std::filesystem::path(engine::Application::StreamingAssetsPath()) / kFolder / (name + ".xml"))
        .string();
}

bool DataSet::Load(const std::string& nameOrPath, StorageType storage) {
    if (data_) {
        engine::Log::Warning("Dataset already loaded: " + data_->Name());
        return false;
    }
    std::string path;
    if (storage == StorageType::App) {
        // A packaged name is a plain file name: it never leaves the packaged folder.
        if (!Dataset::IsValidName(nameOrPath)) {
            engine::Log::Error("Invalid dataset name: '" + nameOrPath + "'");
            return false;
        }
        path = PackagedPath(nameOrPath);
    } else {
        // An absolute path without the .xml ending passes here, but Dataset::Load then takes it
        // for a name and refuses it for its slashes.
        if (!std::filesystem::path(nameOrPath).is_absolute()) {
            engine::Log::Error("Dataset path is not absolute: '" + nameOrPath + "'");
            return false;
        }
        path = nameOrPath;
    }
    data_ = Dataset::Load(path);
    // Nothing has been made yet at this point, so after a failure the same object can try Load
    // again.
    if (!data_) return false;
    for (const TargetReference& target : data_->Targets()) {
        engine::GameObject* object = engine::GameObject::Create();
        auto* behaviour = object->AddComponent<ImageTargetBehaviour>();
        behaviour->Setup(data_->Name(), target.name, {target.printedSize.width, target.printedSize.height});
        trackables_.emplace_back(behaviour);
    }
    return true;
}

std::vector<ImageTargetBehaviour*> DataSet::GetTrackables() const {
    std::vector<ImageTargetBehaviour*> alive;
    for (const auto& handle : trackables_) {
        if (handle) alive.push_back(handle.Get());
    }
    return alive;
}

}  // namespace platform::ar
