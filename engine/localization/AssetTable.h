#pragma once
// The assets of one table collection in one locale: entry key -> content address of the asset.
// A configuration asset ("engine.localization.AssetTable") built by the content build tool, found
// at TableAddress(collection, locale code).
//
//   {"type": "engine.localization.AssetTable", "fields": {"tableCollectionName": "UISpriteTable",
//    "localeIdentifier": "en", "entries": {"ID_FONT": "Fonts/Latin SDF"}}}
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ConfigAsset.h"

namespace engine::localization {

class AssetTable : public content::ConfigAsset {
public:
    // "Localization/Assets/<collection>/<locale code>".
    static std::string TableAddress(std::string_view collection, std::string_view localeCode);

    AssetTable() = default;
    AssetTable(std::string collection, std::string localeCode);

    const std::string& TableCollectionName() const { return collection_; }
    const std::string& LocaleIdentifier() const { return locale_; }
    // The entry's asset address; nullptr when the table has no such key.
    const std::string* GetEntry(std::string_view key) const;
    void AddEntry(std::string key, std::string address);
    std::vector<std::string> Keys() const;
    std::size_t Count() const { return entries_.size(); }

    friend void to_json(engine::json::Json& out, const AssetTable& table);
    friend void from_json(const engine::json::Json& in, AssetTable& table);

private:
    std::string collection_;
    std::string locale_;
    std::map<std::string, std::string, std::less<>> entries_;
};

} // namespace engine::localization
