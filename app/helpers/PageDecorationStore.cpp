/*
 * Moves page decoration assets to and from the preferences as JSON text under the asset's name.
 * Both Load overloads go through LoadEntry, which checks the listed members before the asset
 * overwrites itself; CheckedChoice then turns a loaded number into a variant that can be shown.
 */
#include "app/helpers/PageDecorationStore.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace zorp::Project::Helper {
namespace {

using platform::engine::Log;
using platform::engine::Preferences;

enum class Kind { Integer, Boolean };

// The JSON type must match exactly: 2.0 is not an integer and 1 is not a boolean.
bool Fits(const nlohmann::json& value, Kind kind) {
    return kind == Kind::Integer ? value.is_number_integer() : value.is_boolean();
}

// Reads the entry of `asset` into it; the members it must have and their kind are listed.
template <class Asset>
void LoadEntry(Asset& asset, std::initializer_list<const char*> members, Kind kind) {
    const std::string key = asset.Name();
    const std::string text = Preferences::GetString(key, "");
    if (text.empty()) return;
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check catches.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("PageDecorationStore: the entry '" + key + "' is not a JSON object (" + text +
                     "); the decoration keeps its values");
        return;
    }
    // This loop only reports; the whole text still goes to FromJsonOverwrite afterwards.
    for (const char* member : members) {
        const auto it = json.find(member);
        if (it == json.end()) {
            Log::Warning("PageDecorationStore: the entry '" + key + "' has no '" + member +
                         "'; that field keeps its value");
        } else if (!Fits(*it, kind)) {
            Log::Warning("PageDecorationStore: the entry '" + key + "' has a '" + member +
                         "' of the wrong type; that field keeps its value");
        }
    }
    asset.FromJsonOverwrite(text);
    // The name is the key, so it is restored in case the text carried another one; otherwise the
    // next Save would write to a different entry.
    asset.SetName(key);
}

}  // namespace

void PageDecorationStore::Load(SO::PageValueAsset& asset) {
    LoadEntry(asset, {"defaultValue", "currentValue"}, Kind::Integer);
}

void PageDecorationStore::Load(SO::PageIcon& asset) {
    LoadEntry(asset,
              {SO::PageIcon::FieldNames[0], SO::PageIcon::FieldNames[1], SO::PageIcon::FieldNames[2],
               SO::PageIcon::FieldNames[3], SO::PageIcon::FieldNames[4], SO::PageIcon::FieldNames[5]},
              Kind::Boolean);
}

void PageDecorationStore::Save(const SO::PageValueAsset& asset) {
    Preferences::SetString(asset.Name(), asset.ToJson());
}

void PageDecorationStore::Save(const SO::PageIcon& asset) {
    Preferences::SetString(asset.Name(), asset.ToJson());
}

// With count 3, a currentValue of 5 and a defaultValue of 1 give 1, while a defaultValue of 7
// gives 0. The count must be at least 1 for the result to be a usable index.
int PageDecorationStore::CheckedChoice(SO::PageValueAsset& asset, int count) {
    if (asset.currentValue >= 0 && asset.currentValue < count) return asset.currentValue;
    const int fallback = asset.defaultValue >= 0 && asset.defaultValue < count ? asset.defaultValue : 0;
    Log::Warning("PageDecorationStore: '" + asset.Name() + "' chooses variant " +
                 std::to_string(asset.currentValue) + " of " + std::to_string(count) + "; showing variant " +
                 std::to_string(fallback));
    // Corrected in the asset as well, so a second call does not warn again; the stored entry
    // changes only with the next Save.
    asset.currentValue = fallback;
    return fallback;
}

}  // namespace zorp::Project::Helper
