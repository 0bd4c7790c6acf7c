#pragma once
// The entries of one table collection in one locale: entry key -> smart-string text. A
// configuration asset ("engine.localization.StringTable") built by the content build tool from a
// table description, or made in code. Content finds it at TableAddress(collection, locale code).
//
//   {"type": "engine.localization.StringTable", "fields": {"tableCollectionName": "UI",
//    "localeIdentifier": "zh-TW", "entries": {"Welcome": "歡迎, {name}!"}}}
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/ConfigAsset.h"

namespace engine::localization {

class SmartFormat;

class StringTable : public content::ConfigAsset {
public:
    // "Localization/Strings/<collection>/<locale code>": where content keeps a table.
    static std::string TableAddress(std::string_view collection, std::string_view localeCode);

    StringTable() = default;
    StringTable(std::string collection, std::string localeCode);

    const std::string& TableCollectionName() const { return collection_; }
    const std::string& LocaleIdentifier() const { return locale_; }
    // The entry's text; nullptr when the table has no such key.
    const std::string* GetEntry(std::string_view key) const;
    // The entry's text parsed as a smart string (parsed once, on first use); nullptr when missing.
    const SmartFormat* GetEntryFormat(std::string_view key) const;
    // Adds or replaces an entry.
    void AddEntry(std::string key, std::string text);
    bool RemoveEntry(std::string_view key);
    std::vector<std::string> Keys() const;
    std::size_t Count() const { return entries_.size(); }

    friend void to_json(engine::json::Json& out, const StringTable& table);
    friend void from_json(const engine::json::Json& in, StringTable& table);

private:
    struct Entry {
        std::string text;
        mutable std::shared_ptr<const SmartFormat> format;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    std::string collection_;
    std::string locale_;
    std::vector<std::string> order_;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

} // namespace engine::localization
