/*
 * Reads the book's page decorations from a JSON file on first use and hands out the same shared
 * instances from then on. ForPage fills a process-wide map from Read once, then answers from that
 * map and adds default assets for a page number it lacks. Read builds the assets through
 * ReadAsset, which also rejects repeated names.
 */
#include "app/core/PageDecorationAssets.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace zorp::Project::SO {
namespace {

using nlohmann::json;

struct State {
    bool loaded = false;
    std::map<int, PageDecorationAssets::Page> pages;
};

// Created once and never destroyed, so the pointer held by the reset callback stays valid. A reset
// empties the map, so a reference returned by ForPage must not be kept across it.
State& S() {
    static State* state = [] {
        auto* created = new State();
        platform::engine::FrameLoop::Get().OnReset([created] { *created = State{}; });
        return created;
    }();
    return *state;
}

// Pads to two digits: 7 with "Icon" gives Page07Icon, 123 gives Page123Icon.
std::string DefaultName(int pageNumber, const char* kind) {
    char name[32];
    std::snprintf(name, sizeof name, "Page%02d%s", pageNumber, kind);
    return name;
}

template <class Asset>
std::shared_ptr<Asset> ReadAsset(const json& page, const char* member, std::set<std::string>& names) {
    const json& record = page.at(member);
    auto asset = std::make_shared<Asset>(record.at("name").get<std::string>());
    if (asset->Name().empty())
        throw std::runtime_error(std::string("a \"") + member + "\" asset has no name");
    // The set spans all kinds and pages of one Read, so an icon cannot reuse a title's name
    // either.
    if (!names.insert(asset->Name()).second) {
        throw std::runtime_error("two decoration assets are named \"" + asset->Name() + "\"");
    }
    json fields = record;
    fields.erase("name");
    asset->FromJsonOverwrite(fields.dump());
    return asset;
}

}  // namespace

std::filesystem::path PageDecorationAssets::DefaultPath() {
    return std::filesystem::path(platform::engine::Application::StreamingAssetsPath()) / "settings" /
           kFileName;
}

std::vector<PageDecorationAssets::Page> PageDecorationAssets::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    const json data = json::parse(in);
    std::vector<Page> pages;
    std::set<std::string> names;
    for (const json& page : data.at("pages")) {
        pages.push_back(Page{ReadAsset<PageBackground>(page, "background", names),
                             ReadAsset<PageIcon>(page, "icon", names),
                             ReadAsset<PageTitle>(page, "title", names)});
    }
    return pages;
}

const PageDecorationAssets::Page& PageDecorationAssets::ForPage(int pageNumber) {
    State& s = S();
    if (!s.loaded) {
        // Set before reading, so a file that fails is not tried and logged again on every call.
        s.loaded = true;
        try {
            // Read returns the whole list or throws, so a bad entry on a late page leaves the map
            // empty, not half filled.
            const std::vector<Page> pages = Read(DefaultPath());
            for (std::size_t i = 0; i < pages.size(); ++i) s.pages[static_cast<int>(i) + 1] = pages[i];
        } catch (const std::exception& error) {
            platform::engine::Log::Error(
                std::string("PageDecorationAssets: the page decorations cannot be read (") + error.what() +
                "); every page starts with initial values");
        }
    }
    auto it = s.pages.find(pageNumber);
    // The defaults are stored too, so later calls for this page get the same instances; growing a
    // std::map keeps earlier references valid.
    if (it == s.pages.end()) {
        it = s.pages
                 .emplace(pageNumber,
                          Page{std::make_shared<PageBackground>(DefaultName(pageNumber, "Background")),
                               std::make_shared<PageIcon>(DefaultName(pageNumber, "Icon")),
                               std::make_shared<PageTitle>(DefaultName(pageNumber, "Title"))})
                 .first;
    }
    return it->second;
}

}  // namespace zorp::Project::SO
