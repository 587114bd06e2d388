/*
 * Turns the project settings JSON into three typed records and hands them to the container. The
 * constructor does all the reading: it fills local records first and moves them into the members
 * after the last check has passed, so a failure at any point leaves the members untouched.
 * InstallBindings then binds whatever they hold and need not know whether the file was used.
 */
#include "app/core/ProjectSettingsInstaller.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/di/Container.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace zorp::Project {
namespace {

using nlohmann::json;

// Copies `member` of `record` into `field` when the record has it; a value of the wrong kind throws.
template <class T>
void Read(const json& record, const char* member, T& field) {
    if (const auto it = record.find(member); it != record.end()) field = it->get<T>();
}

// A missing section reads as an empty record, so its fields keep their initial values; a section
// of another kind throws. The empty record is static because the returned reference must outlive
// the call.
const json& Record(const json& settings, const char* name) {
    static const json empty = json::object();
    const auto it = settings.find(name);
    if (it == settings.end()) return empty;
    if (!it->is_object()) throw std::runtime_error(std::string("\"") + name + "\" is not a record");
    return *it;
}

std::vector<std::shared_ptr<SO::PageData>> ReadPages(const json& record) {
    std::vector<std::shared_ptr<SO::PageData>> pages;
    const auto it = record.find("pageDataList");
    if (it == record.end()) return pages;
    if (!it->is_array()) throw std::runtime_error("\"pageDataList\" is not a list");
    for (const json& entry : *it) {
        // Name and index are required, since `at` throws on a missing member. The three flags may
        // be left out and then keep PageData's own values.
        auto page = std::make_shared<SO::PageData>(entry.at("name").get<std::string>());
        page->index = entry.at("index").get<int>();
        Read(entry, "isFrontCover", page->isFrontCover);
        Read(entry, "isBackCover", page->isBackCover);
        Read(entry, "canUpload", page->canUpload);
        // Pages are found by index and matched to scene objects by position: both must agree.
        const int expected = static_cast<int>(pages.size()) + 1;
        // Counting starts at 1: after two pages have been read, the third must carry index 3. A
        // gap, a duplicate or a swapped pair throws, and the constructor then gives up the whole
        // file, not just this page.
        if (page->index != expected) {
            throw std::runtime_error("page \"" + page->Name() + "\" has index " +
                                     std::to_string(page->index) + " at position " +
                                     std::to_string(expected));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace

std::filesystem::path ProjectSettingsInstaller::DefaultPath() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           kFileName;
}

ProjectSettingsInstaller::ProjectSettingsInstaller(const std::filesystem::path& file) {
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be opened");
        const json settings = json::parse(in);
        // Looking up a name in a JSON list or number simply finds nothing, so without this check
        // such a file would pass as one whose sections are all missing.
        if (!settings.is_object()) throw std::runtime_error("is not a JSON object");

        Model::ProjectModel::Settings project;
        const json& projectRecord = Record(settings, "projectSettings");
        Read(projectRecord, "productNumber", project.productNumber);
        Read(projectRecord, "defaultBookName", project.defaultBookName);
        Read(projectRecord, "useDebugConsole", project.useDebugConsole);

        Model::LockModel::Settings lock;
        const json& lockRecord = Record(settings, "lockSettings");
        Read(lockRecord, "defaultUseMinutes", lock.defaultUseMinutes);
        Read(lockRecord, "defaultLockMinutes", lock.defaultLockMinutes);

        Model::PageModel::Settings pages;
        pages.pageDataList = ReadPages(Record(settings, "pageModelSettings"));

        projectSettings = std::move(project);
        lockSettings = lock;
        pageModelSettings = std::move(pages);
    } catch (const std::exception& error) {
        // The error ends here, so the installer is still usable and the app can start on the
        // initial values.
        platform::engine::Log::Error("ProjectSettingsInstaller: the settings '" + file.string() +
                                     "' cannot be used (" + error.what() + "); using the initial values");
    }
}

void ProjectSettingsInstaller::InstallBindings(platform::di::Container& container) {
    container.BindInstance(projectSettings);
    container.BindInstance(lockSettings);
    container.BindInstance(pageModelSettings);
}

}  // namespace zorp::Project
