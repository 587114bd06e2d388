#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/core/PageBackground.h"
#include "app/core/PageIcon.h"
#include "app/core/PageTitle.h"

namespace zorp::Project::SO {

// The decoration assets of the book's pages (one background, icon and title asset per page), as
// the project data gives them in assets/settings/page-decorations.json. Like any asset they are
// shared: the Record and Read scenes see the same instances, and changes made in memory last for
// the rest of the run (a frame-loop reset reads them afresh). Main thread only.
class PageDecorationAssets {
  public:
    static constexpr const char* kFileName = "page-decorations.json";

    struct Page {
        std::shared_ptr<PageBackground> background;
        std::shared_ptr<PageIcon> icon;
        std::shared_ptr<PageTitle> title;
    };

    // The "settings" folder of the packaged assets.
    static std::filesystem::path DefaultPath();

    // The assets of page `pageNumber` (1-based). A page the project data lacks (or all of them,
    // when the file cannot be used, which is logged once) gets assets with initial values, named
    // like the others ("Page07Background", "Page07Icon", "Page07Title").
    static const Page& ForPage(int pageNumber);

    // The pages of a project data file in page order; throws std::runtime_error (or a JSON error)
    // when it cannot be used, also when two assets share a name, since they would share their
    // stored entry.
    static std::vector<Page> Read(const std::filesystem::path& file);
};

}  // namespace zorp::Project::SO
