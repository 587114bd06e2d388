#pragma once

#include "app/core/PageValueAsset.h"

namespace zorp::Project::SO {

// The title variant chosen for a page.
class PageTitle final : public PageValueAsset {
  public:
    using PageValueAsset::PageValueAsset;
};

}  // namespace zorp::Project::SO
