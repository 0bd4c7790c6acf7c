/*
 * Holds texts by key in a vector that keeps their order, with a hash index from key to position,
 * and converts them to and from JSON. The vector and the index must change together. Every change
 * raises the revision, because it can invalidate Entry pointers that callers keep along with
 * serial and revision.
 */
#include "engine/localization/StringTable.h"

#include <algorithm>
#include <atomic>

#include "engine/localization/SmartFormat.h"
#include "engine/localization/TableEntries.h"

namespace engine::localization {

std::string StringTable::TableAddress(std::string_view collection, std::string_view localeCode)
{
    return "Localization/Strings/" + std::string(collection) + "/" + std::string(localeCode);
}

namespace {

std::uint64_t NextSerial()
{
    // The first serial handed out is 1, so the 0 in a default FoundEntry matches no table.
    static std::atomic<std::uint64_t> last {0};
    return ++last;
}

} // namespace

StringTable::StringTable() : serial_(NextSerial()) { }

StringTable::StringTable(std::string collection, std::string localeCode)
    : collection_(std::move(collection)), locale_(std::move(localeCode)), serial_(NextSerial())
{
}

const std::string* StringTable::GetEntry(std::string_view key) const
{
    const Entry* entry = FindEntry(key);
    return entry ? &entry->text : nullptr;
}

const SmartFormat& StringTable::Entry::Format() const
{
    if (!format)
        format = SmartFormat::Parse(text);
    return *format;
}

const StringTable::Entry* StringTable::FindEntry(std::string_view key, std::size_t hint, std::size_t* index) const
{
    std::size_t at = hint;
    // The key at the hinted position is compared, so a wrong hint only costs the hash lookup.
    // kNoIndex is the largest size_t and fails the range test.
    if (at >= entries_.size() || entries_[at].key != key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return nullptr;
        at = it->second;
    }
    if (index)
        *index = at;
    return &entries_[at];
}

const SmartFormat* StringTable::GetEntryFormat(std::string_view key) const
{
    const Entry* entry = FindEntry(key);
    return entry ? &entry->Format() : nullptr;
}

void StringTable::AddEntry(std::string key, std::string text)
{
    ++revision_;
    // A '}' alone also rules out plain text, since "}}" has to be unescaped by a format.
    const bool plain = text.find_first_of("{}") == std::string::npos;
    if (auto it = index_.find(key); it != index_.end()) {
        Entry& entry = entries_[it->second];
        entry.text = std::move(text);
        entry.plain = plain;
        // Drops the format parsed from the old text; the next call of Format() parses the new one.
        // The entry keeps its position.
        entry.format = nullptr;
        return;
    }
    // The index copies the key first, because the next line moves it away.
    index_.emplace(key, entries_.size());
    entries_.push_back(Entry {std::move(key), std::move(text), plain, nullptr});
}

bool StringTable::RemoveEntry(std::string_view key)
{
    auto it = index_.find(key);
    if (it == index_.end())
        return false;
    ++revision_;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts the later entries: with the second of four removed, positions 2 and 3 become
    // 1 and 2. The index is therefore rebuilt in full.
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(entries_[i].key, i);
    return true;
}

std::vector<std::string> StringTable::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_)
        keys.push_back(entry.key);
    return keys;
}

void to_json(engine::json::Json& out, const StringTable& table)
{
    engine::json::Json entries = engine::json::Json::object();
    for (const StringTable::Entry& entry : table.entries_)
        entries[entry.key] = entry.text;
    out = detail::WriteTableJson(table.collection_, table.locale_, std::move(entries));
}

void from_json(const engine::json::Json& in, StringTable& table)
{
    detail::ReadTableJson(
        in, table.collection_, table.locale_,
        [&] {
            // Raised here as well as in AddEntry, so that a table read without entries still
            // counts as changed.
            ++table.revision_;
            table.entries_.clear();
            table.index_.clear();
        },
        [&](std::string key, std::string text) { table.AddEntry(std::move(key), std::move(text)); });
}

} // namespace engine::localization

GC_REGISTER_CONFIG(engine::localization::StringTable)
