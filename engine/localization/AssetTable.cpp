/*
 * Implements a table that maps entry keys to asset addresses, with its address scheme and JSON
 * conversion. Both conversions hand the surrounding layout to shared table helpers and deal only
 * with the entries.
 */
#include "engine/localization/AssetTable.h"

#include "engine/localization/TableEntries.h"

namespace engine::localization {

std::string AssetTable::TableAddress(std::string_view collection, std::string_view localeCode)
{
    return "Localization/Assets/" + std::string(collection) + "/" + std::string(localeCode);
}

AssetTable::AssetTable(std::string collection, std::string localeCode)
    : collection_(std::move(collection)), locale_(std::move(localeCode))
{
}

const std::string* AssetTable::GetEntry(std::string_view key) const
{
    // The returned pointer survives later additions, since map nodes do not move, but not the
    // clearing of the entries during a read.
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

// A key that already exists gets the new address.
void AssetTable::AddEntry(std::string key, std::string address) { entries_[std::move(key)] = std::move(address); }

std::vector<std::string> AssetTable::Keys() const
{
    std::vector<std::string> keys;
    // The map is ordered, so keys come out sorted.
    for (const auto& entry : entries_)
        keys.push_back(entry.first);
    return keys;
}

void to_json(engine::json::Json& out, const AssetTable& table)
{
    engine::json::Json entries = engine::json::Json::object();
    for (const auto& [key, address] : table.entries_)
        entries[key] = address;
    out = detail::WriteTableJson(table.collection_, table.locale_, std::move(entries));
}

void from_json(const engine::json::Json& in, AssetTable& table)
{
    // The callbacks let the helper empty the table and add entries without knowing how they are
    // stored.
    detail::ReadTableJson(
        in, table.collection_, table.locale_, [&] { table.entries_.clear(); },
        [&](std::string key, std::string address) { table.AddEntry(std::move(key), std::move(address)); });
}

} // namespace engine::localization

GC_REGISTER_CONFIG(engine::localization::AssetTable)
