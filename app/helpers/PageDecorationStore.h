#pragma once

#include "app/core/PageIcon.h"
#include "app/core/PageValueAsset.h"

namespace zorp::Project::Helper {

// The page decoration assets' entries in the preferences store: one compact JSON text per asset,
// keyed by the asset's name. Shared by the Record scene's controllers and the Read scene's views.
class PageDecorationStore {
  public:
    // Overwrites the asset's fields from its entry (fields the entry lacks keep their values) and
    // sets its name back to the key. No entry or an empty one changes nothing; an entry that is
    // not a JSON object, or whose members are missing or of the wrong type, is logged as a warning
    // and those fields keep their values.
    static void Load(SO::PageValueAsset& asset);
    static void Load(SO::PageIcon& asset);
    // Writes the asset's fields as its entry.
    static void Save(const SO::PageValueAsset& asset);
    static void Save(const SO::PageIcon& asset);

    // The variant to show among `count`: a currentValue outside 0..count-1 is a bad entry, so it
    // falls back (with a warning) to defaultValue, or to 0 when that is out of range too.
    static int CheckedChoice(SO::PageValueAsset& asset, int count);
};

}  // namespace zorp::Project::Helper
