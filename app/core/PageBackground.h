#pragma once

#include "app/core/PageValueAsset.h"

namespace zorp::Project::SO {

// The background chosen for a page.
class PageBackground final : public PageValueAsset {
  public:
    using PageValueAsset::PageValueAsset;
};

}  // namespace zorp::Project::SO
