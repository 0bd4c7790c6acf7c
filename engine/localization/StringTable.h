#pragma once
// The entries of one table collection in one locale: entry key -> smart-string text. A
// configuration asset ("engine.localization.StringTable") built by the content build tool from a
// table description, or made in code. Content finds it at TableAddress(collection, locale code).
//
//   {"type": "engine.localization.StringTable", "fields": {"tableCollectionName": "UI",
//    "localeIdentifier": "zh-TW", "entries": {"Welcome": "歡迎, {name}!"}}}
#include <cstdint>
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

    StringTable();
    StringTable(std::string collection, std::string localeCode);

    // Which table object this is (never reused, unlike an address) and how often its entries
    // changed: together they tell whether a format found earlier is still this table's.
    std::uint64_t Serial() const { return serial_; }
    std::uint64_t Revision() const { return revision_; }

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

    struct Entry {
        std::string key;
        std::string text;
        // No brace at all: the text shows as it is, without a format.
        bool plain = true;
        mutable std::shared_ptr<const SmartFormat> format;

        const SmartFormat& Format() const;
    };
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    // The entry itself and its position in the table; nullptr when the table has no such key.
    // `hint`, a position the key had in another table of the collection (every locale's table
    // is built from one description, so the positions agree), spares the lookup when it fits.
    const Entry* FindEntry(std::string_view key, std::size_t hint = kNoIndex, std::size_t* index = nullptr) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    std::string collection_;
    std::string locale_;
    std::uint64_t serial_;
    std::uint64_t revision_ = 0;
    // In the order the entries were authored, with their positions by key.
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

} // namespace engine::localization
