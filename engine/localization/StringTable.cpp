#include "engine/localization/StringTable.h"

#include <algorithm>

#include "engine/localization/SmartFormat.h"
#include "engine/localization/TableEntries.h"

namespace engine::localization {

std::string StringTable::TableAddress(std::string_view collection, std::string_view localeCode)
{
    return "Localization/Strings/" + std::string(collection) + "/" + std::string(localeCode);
}

StringTable::StringTable(std::string collection, std::string localeCode)
    : collection_(std::move(collection)), locale_(std::move(localeCode))
{
}

const std::string* StringTable::GetEntry(std::string_view key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.text;
}

const SmartFormat* StringTable::GetEntryFormat(std::string_view key) const
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    if (!it->second.format)
        it->second.format = SmartFormat::Parse(it->second.text);
    return it->second.format.get();
}

void StringTable::AddEntry(std::string key, std::string text)
{
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = Entry {std::move(text), nullptr};
        return;
    }
    order_.push_back(key);
    entries_.emplace(std::move(key), Entry {std::move(text), nullptr});
}

bool StringTable::RemoveEntry(std::string_view key)
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    order_.erase(std::find(order_.begin(), order_.end(), key));
    return true;
}

std::vector<std::string> StringTable::Keys() const { return order_; }

void to_json(engine::json::Json& out, const StringTable& table)
{
    engine::json::Json entries = engine::json::Json::object();
    for (const std::string& key : table.order_)
        entries[key] = table.entries_.find(key)->second.text;
    out = detail::WriteTableJson(table.collection_, table.locale_, std::move(entries));
}

void from_json(const engine::json::Json& in, StringTable& table)
{
    detail::ReadTableJson(
        in, table.collection_, table.locale_,
        [&] {
            table.entries_.clear();
            table.order_.clear();
        },
        [&](std::string key, std::string text) { table.AddEntry(std::move(key), std::move(text)); });
}

} // namespace engine::localization

GC_REGISTER_CONFIG(engine::localization::StringTable)
