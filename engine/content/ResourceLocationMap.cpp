/*
 * Indexes locations by key in two layers: a flat hash table filled by one AddBulk into an empty
 * map, and a node map for what is added singly. Lookups go through VisitKey, which reads the bulk
 * layer first and then the node map, so a key present in both yields one combined list. The keys_
 * vector holds each distinct key once across the layers, with the bulk keys in front, and the
 * table relies on that position to compare texts.
 */
#include "engine/content/ResourceLocationMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

namespace engine::content {

ResourceLocationMap::ResourceLocationMap(std::string locatorId, std::size_t expectedKeys)
    : locatorId_(std::move(locatorId))
{
    slots_.reserve(expectedKeys);
    keys_.reserve(expectedKeys);
}

// Linear probing from the low bits of the hash. The table must not be empty, and the search ends
// because at least half the slots stay free. With 8 slots the mask is 7, so a key whose home slot
// 7 is taken goes on to slot 0.
std::size_t ResourceLocationMap::BulkProbe(std::string_view key, std::size_t hash) const
{
    const std::size_t mask = bulkTable_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const BulkSlot slot = bulkTable_[at];
        if (slot.key == 0 || (slot.tag == tag && keys_[slot.key - 1] == key)) {
            return at;
        }
    }
}

const ResourceLocationMap::BulkKey* ResourceLocationMap::FindBulk(std::string_view key) const
{
    // Without a table the probe's mask would wrap around to the largest size_t and index out of
    // bounds.
    if (bulkTable_.empty()) {
        return nullptr;
    }
    const BulkSlot slot = bulkTable_[BulkProbe(key, std::hash<std::string_view> {}(key))];
    return slot.key == 0 ? nullptr : &bulkKeys_[slot.key - 1];
}

ResourceLocationMap::Slot* ResourceLocationMap::FindSlot(std::string_view key)
{
    const auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &it->second;
}

bool ResourceLocationMap::Contains(std::string_view key) const
{
    return FindBulk(key) != nullptr || slots_.find(key) != slots_.end();
}

// Calls visit(location) for the locations under `key`: the bulk ones first, then those added
// one by one later.
template<class Visit> void ResourceLocationMap::VisitKey(std::string_view key, Visit&& visit) const
{
    if (const BulkKey* bulk = FindBulk(key)) {
        visit(BulkLocation(bulk->first));
        if (bulk->more != 0) {
            for (const auto entry : bulkMore_[bulk->more - 1]) {
                visit(BulkLocation(entry));
            }
        }
    }
    if (const auto it = slots_.find(key); it != slots_.end()) {
        visit(it->second.first);
        for (const auto& location : it->second.more) {
            visit(location);
        }
    }
}

// Appends to `out` without clearing it, so results of several calls can gather in one list.
// Returns whether this call added something.
bool ResourceLocationMap::Locate(std::string_view key, const ResourceType& type, LocationList& out) const
{
    bool found = false;
    VisitKey(key, [&](const ResourceLocationPtr& location) {
        if (type.Admits(location->ResourceType())) {
            out.push_back(location);
            found = true;
        }
    });
    return found;
}

ResourceLocationMap::Slot& ResourceLocationMap::SlotFor(std::string_view key)
{
    if (Slot* existing = FindSlot(key)) {
        return *existing;
    }
    // The deque never moves its strings when it grows at the end, so the views held in slots_,
    // keys_ and added_ stay valid.
    const std::string_view stored = ownedKeys_.emplace_back(key);
    // A bulk key is in keys_ already; a second entry would make ForEach visit it twice and
    // KeyCount count it twice.
    if (!FindBulk(key)) {
        keys_.push_back(stored);
    }
    return slots_.emplace(stored, Slot {}).first->second;
}

void ResourceLocationMap::Add(std::string_view key, ResourceLocationPtr location)
{
    Slot& slot = SlotFor(key);
    // Takes the key text from slots_, which views the map's own copy, because the caller's view
    // may not outlive this call. The location is copied here and moved into the slot below.
    added_.emplace_back(slots_.find(key)->first, location);
    if (!slot.first) {
        slot.first = std::move(location);
        return;
    }
    slot.more.push_back(std::move(location));
}

void ResourceLocationMap::Add(std::string_view key, const LocationList& locations)
{
    for (const auto& location : locations) {
        Add(key, location);
    }
}

void ResourceLocationMap::AddBulk(std::shared_ptr<const void> owner, std::vector<BulkEntry> entries)
{
    if (!bulkKeys_.empty() || !slots_.empty()) {
        // Into a map that holds keys already: one by one, so keys merge with theirs.
        for (const auto& entry : entries) {
            // The aliasing pointer refers to the entry's location but shares the ownership of
            // `owner`, so no location is copied.
            Add(entry.key, ResourceLocationPtr(owner, entry.location));
        }
        return;
    }
    if (entries.empty()) {
        return;
    }
    // Table slots hold an index + 1 in 32 bits with 0 meaning free, so the count has to stay below
    // the largest 32-bit value.
    if (entries.size() >= UINT32_MAX) {
        throw std::length_error("too many locations for one locator");
    }
    bulkOwner_ = std::move(owner);
    bulkEntries_ = std::move(entries);
    // At most half full, so probe runs stay short. The map is empty, so the bulk keys are the
    // first ones of keys_, at the indices of bulkKeys_.
    bulkTable_.assign(std::bit_ceil(bulkEntries_.size() * 2), BulkSlot {});
    bulkKeys_.reserve(bulkEntries_.size());
    keys_.reserve(bulkEntries_.size());
    // A table of 100,000 keys is far larger than the cache and every key lands in a random
    // slot: the hash of the key kAhead entries on is taken early and its slot prefetched, so
    // the inserts do not wait for memory one after the other.
    constexpr std::size_t kAhead = 16;
    const std::size_t count = bulkEntries_.size();
    const std::size_t mask = bulkTable_.size() - 1;
    // A ring of hashes: entry 19 uses the same cell as entry 3, so the loop must read its own hash
    // before it computes the one 16 entries ahead.
    std::array<std::size_t, kAhead> hashes {};
    const auto hashAhead = [&](std::size_t entry) {
        hashes[entry % kAhead] = std::hash<std::string_view> {}(bulkEntries_[entry].key);
        __builtin_prefetch(&bulkTable_[hashes[entry % kAhead] & mask]);
    };
    for (std::size_t entry = 0; entry < std::min(kAhead, count); ++entry) {
        hashAhead(entry);
    }
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        const std::string_view key = bulkEntries_[entry].key;
        const std::size_t hash = hashes[entry % kAhead];
        if (entry + kAhead < count) {
            hashAhead(entry + kAhead);
        }
        BulkSlot& slot = bulkTable_[BulkProbe(key, hash)];
        // First sight of the key. Both vectors grow together to keep their indices equal, and the
        // slot is written after the push so that size() is already the index + 1.
        if (slot.key == 0) {
            bulkKeys_.push_back({entry, 0});
            keys_.push_back(key);
            slot = {static_cast<std::uint32_t>(bulkKeys_.size()), static_cast<std::uint32_t>(hash >> 32)};
            continue;
        }
        BulkKey& existing = bulkKeys_[slot.key - 1];
        // A repeated key. For keys a, b, a the third entry finds a's record, sets its `more` to 1
        // and stores index 2 in bulkMore_[0].
        if (existing.more == 0) {
            bulkMore_.emplace_back();
            existing.more = static_cast<std::uint32_t>(bulkMore_.size());
        }
        bulkMore_[existing.more - 1].push_back(entry);
    }
}

void ResourceLocationMap::ForEach(
    const std::function<void(std::string_view key, const LocationList& locations)>& visit) const
{
    // One list is reused for all keys, so a visitor must copy what it wants to keep. It must not
    // add keys to this map either, as growing keys_ would invalidate the loop.
    LocationList list;
    for (const auto key : keys_) {
        list.clear();
        VisitKey(key, [&list](const ResourceLocationPtr& location) { list.push_back(location); });
        visit(key, list);
    }
}

void ResourceLocationMap::ForEachLocation(const std::function<void(const ResourceLocationPtr&)>& visit) const
{
    for (std::uint32_t entry = 0; entry < bulkEntries_.size(); ++entry) {
        visit(BulkLocation(entry));
    }
    for (const auto& [key, location] : added_) {
        visit(location);
    }
}

} // namespace engine::content
