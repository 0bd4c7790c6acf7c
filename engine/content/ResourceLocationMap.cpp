#include "engine/content/ResourceLocationMap.h"

#include <algorithm>

namespace engine::content {

ResourceLocationMap::ResourceLocationMap(std::string locatorId, std::size_t expectedKeys)
    : locatorId_(std::move(locatorId))
{
    slots_.reserve(expectedKeys);
    keys_.reserve(expectedKeys);
}

const ResourceLocationMap::BulkSlot* ResourceLocationMap::FindBulk(std::string_view key) const
{
    if (bulk_.empty()) {
        return nullptr;
    }
    const std::size_t hash = std::hash<std::string_view> {}(key);
    auto it = std::lower_bound(
        bulk_.begin(), bulk_.end(), hash, [](const BulkSlot& slot, std::size_t h) { return slot.hash < h; });
    for (; it != bulk_.end() && it->hash == hash; ++it) {
        if (it->key == key) {
            return &*it;
        }
    }
    return nullptr;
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
    if (const BulkSlot* bulk = FindBulk(key)) {
        visit(bulkEntries_[bulk->first].location);
        for (const auto index : bulk->more) {
            visit(bulkEntries_[index].location);
        }
    }
    if (const auto it = slots_.find(key); it != slots_.end()) {
        visit(it->second.first);
        for (const auto& location : it->second.more) {
            visit(location);
        }
    }
}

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
    const std::string_view stored = ownedKeys_.emplace_back(key);
    if (!FindBulk(key)) {
        keys_.push_back(stored);
    }
    return slots_.emplace(stored, Slot {}).first->second;
}

void ResourceLocationMap::Add(std::string_view key, ResourceLocationPtr location)
{
    Slot& slot = SlotFor(key);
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

void ResourceLocationMap::AddBulk(std::vector<BulkEntry> entries)
{
    if (!bulk_.empty() || !slots_.empty()) {
        // Into a map that holds keys already: one by one, so keys merge with theirs.
        for (auto& entry : entries) {
            Add(entry.key, std::move(entry.location));
        }
        return;
    }
    struct Order {
        std::size_t hash;
        const char* key;
        std::uint32_t size;
        std::uint32_t index;
    };
    std::vector<Order> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view key = entries[i].key;
        order[i] = {std::hash<std::string_view> {}(key), key.data(), static_cast<std::uint32_t>(key.size()),
            static_cast<std::uint32_t>(i)};
    }
    // Equal hashes keep their entry order, so a key's locations stay in the order they came.
    std::sort(order.begin(), order.end(),
        [](const Order& a, const Order& b) { return a.hash != b.hash ? a.hash < b.hash : a.index < b.index; });
    bulk_.reserve(order.size());
    std::vector<bool> first(entries.size(), false);
    for (std::size_t i = 0; i < order.size();) {
        std::size_t end = i + 1;
        while (end < order.size() && order[end].hash == order[i].hash) {
            ++end;
        }
        const std::size_t runStart = bulk_.size();
        for (std::size_t k = i; k < end; ++k) {
            const std::string_view key(order[k].key, order[k].size);
            BulkSlot* match = nullptr;
            for (std::size_t b = runStart; b < bulk_.size() && !match; ++b) {
                match = bulk_[b].key == key ? &bulk_[b] : nullptr;
            }
            if (match) {
                match->more.push_back(order[k].index);
                continue;
            }
            bulk_.push_back({order[k].hash, key, order[k].index, {}});
            first[order[k].index] = true;
        }
        i = end;
    }
    keys_.reserve(keys_.size() + bulk_.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (first[i]) {
            keys_.push_back(entries[i].key);
        }
    }
    bulkEntries_ = std::move(entries);
}

void ResourceLocationMap::ForEach(
    const std::function<void(std::string_view key, const LocationList& locations)>& visit) const
{
    LocationList list;
    for (const auto key : keys_) {
        list.clear();
        VisitKey(key, [&list](const ResourceLocationPtr& location) { list.push_back(location); });
        visit(key, list);
    }
}

void ResourceLocationMap::ForEachLocation(const std::function<void(const ResourceLocationPtr&)>& visit) const
{
    for (const auto& entry : bulkEntries_) {
        visit(entry.location);
    }
    for (const auto& [key, location] : added_) {
        visit(location);
    }
}

} // namespace engine::content
