#pragma once
// Localization tables in a content description. A group entry
//   {"kind": "localization_table", "source": "tables/UI.json", "labels": ["ui"]}
// (no address) names a table description: one file per table collection holding every locale,
//   {"collection": "UI", "type": "string",          // "string" (default) or "asset"
//    "locales": ["en", "zh-TW"],
//    "entries": {"Welcome": {"en": "Welcome, {name}!", "zh-TW": "歡迎, {name}!"},
//                "Ok": "OK"}}                      // one text (or address) for every locale
// which the build turns into one table asset per locale at the table's content address
// (engine::localization::StringTable / AssetTable::TableAddress), with the entry's labels.
// An entry must give every listed locale, and only those; asset entries hold asset addresses.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Json.h"
#include "tools/ContentDescription.h"

namespace tools {

struct LocalizationTable {
    std::string collection;
    bool assets = false;
    std::vector<std::string> locales;
    // Entry key -> locale code -> text or address, in the described order.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> entries;

    // Throws std::runtime_error naming `place` and what is wrong.
    static LocalizationTable FromJson(const engine::json::Json& json, const std::string& place);
    // The address and the config document ({"type", "fields"}) of the table for `locale`.
    std::string Address(const std::string& locale) const;
    engine::json::Json ConfigFor(const std::string& locale) const;
};

// The description with every "localization_table" entry replaced by its per-locale config entries.
ContentDescription ExpandLocalizationTables(const ContentDescription& description);

} // namespace tools
